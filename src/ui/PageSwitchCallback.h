// The multicast callbacks a page registers with its page switcher: a list of
// functions run in registration order, each with an identity so that a page
// can later remove the very function it added.
//
//   pss.AddActivatePageCallback(clone, OnPageSwitchCallback::Bind(self, &MyPageScript::OnPageActive));
//   pss.RemoveActivatePageCallback(clone, OnPageSwitchCallback::Bind(self, &MyPageScript::OnPageActive));
//
// Bind() takes a handle with Get() (a scene Ref) and skips the call once the
// target is gone, so a destroyed page is never called back. A callback made
// from a plain function object gets an identity of its own that its copies
// share. The same function may be added twice; it then runs twice, and one
// Remove() takes out its most recent entry.
//
// For the bool-returning kind, Invoke() yields the result of the last
// function that ran, or none when nothing ran (no entry, or every target gone).
#pragma once

#include "ui/Forward.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kwo {

template <class R> class PageSwitchCallback {
public:
    using Fn = std::function<R(PageSwitchScript&)>;
    using Result = std::conditional_t<std::is_void_v<R>, void, std::optional<R>>;

    PageSwitchCallback() = default;

    // A plain function object with a fresh identity.
    template <class F>
    requires(std::is_invocable_r_v<R, F&,
                 PageSwitchScript&> && !std::is_same_v<std::remove_cvref_t<F>, PageSwitchCallback>)
        PageSwitchCallback(F fn)
    {
        Entry entry;
        const uint64_t id = ++msAnonymousCounter;
        std::memcpy(entry.mOperation.data(), &id, sizeof(id));
        entry.mFn = Fn(std::move(fn));
        mEntries.push_back(std::move(entry));
    }

    // A member function of a scene object reached through a handle whose
    // Get() returns the object, or null once it is destroyed.
    template <class H, class T>
    requires requires(const H& h)
    {
        {
            h.Get()
            } -> std::convertible_to<T*>;
    }
    static PageSwitchCallback Bind(const H& target, R (T::*method)(PageSwitchScript&))
    {
        PageSwitchCallback cb;
        Entry entry;
        entry.mTarget = static_cast<const void*>(target.Get());
        entry.mType = &typeid(T);
        static_assert(sizeof(method) <= sizeof(entry.mOperation));
        std::memcpy(entry.mOperation.data(), &method, sizeof(method));
        entry.mFn = [target, method](PageSwitchScript& pss) -> R {
            T* self = target.Get();
            if constexpr (std::is_void_v<R>) {
                if (self)
                    (self->*method)(pss);
            } else {
                // Unreachable for a gone target: Invoke() skips it first.
                return self ? (self->*method)(pss) : R{};
            }
        };
        entry.mAlive = [target] { return target.Get() != nullptr; };
        cb.mEntries.push_back(std::move(entry));
        return cb;
    }

    bool Empty() const { return mEntries.empty(); }
    explicit operator bool() const { return !mEntries.empty(); }
    size_t Size() const { return mEntries.size(); }

    // Appends every function of other, in its order.
    void Add(const PageSwitchCallback& other)
    {
        mEntries.insert(mEntries.end(), other.mEntries.begin(), other.mEntries.end());
    }

    // Takes out, for each function of other, the most recent equal entry.
    // Returns whether anything was removed.
    bool Remove(const PageSwitchCallback& other)
    {
        bool removed = false;
        for (auto o = other.mEntries.rbegin(); o != other.mEntries.rend(); ++o) {
            for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
                if (it->SameAs(*o)) {
                    mEntries.erase(std::next(it).base());
                    removed = true;
                    break;
                }
            }
        }
        return removed;
    }

    // Runs the functions of a snapshot, so a callback that adds or removes
    // callbacks of the same kind changes only later invocations.
    Result Invoke(PageSwitchScript& pss) const
    {
        const std::vector<Entry> snapshot = mEntries;
        if constexpr (std::is_void_v<R>) {
            for (const Entry& entry : snapshot) {
                if (entry.IsAlive())
                    entry.mFn(pss);
            }
        } else {
            std::optional<R> result;
            for (const Entry& entry : snapshot) {
                if (entry.IsAlive())
                    result = entry.mFn(pss);
            }
            return result;
        }
    }

private:
    struct Entry {
        const void* mTarget = nullptr;
        const std::type_info* mType = nullptr;
        // A member-function pointer's bytes, or the id of a plain function object.
        std::array<unsigned char, 2 * sizeof(void*)> mOperation{};
        Fn mFn;
        std::function<bool()> mAlive;

        bool IsAlive() const { return mFn && (!mAlive || mAlive()); }
        bool SameAs(const Entry& other) const
        {
            return mTarget == other.mTarget && mType == other.mType && mOperation == other.mOperation;
        }
    };

    static inline std::atomic<uint64_t> msAnonymousCounter{0};

    std::vector<Entry> mEntries;
};

using OnPageSwitchCallback = PageSwitchCallback<void>;
using OnPageSwitchRequestCallback = PageSwitchCallback<bool>;

} // namespace kwo
