// A finished-task callback with identity: two callbacks are equal when they
// have the same target object and the same operation, so a task's callback
// set can refuse duplicates and remove "the equal one" later.
//
//   corp->AddFinishedCoRCallback(FinishedCoRCallback::Bind(weakSelf, &Page::OnDone));
//   corp->AddFinishedCoRCallback(FinishedCoRCallback(this, &kTag, [](const CorpPtr&) { ... }));
//
// Bind() holds the target weakly and skips the call once it is gone. The
// explicit form names the identity (target, tag) and is for callers that
// guarantee the target outlives the registration (they remove it first).
#pragma once

#include "tasks/Forward.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>

namespace kwo {

class FinishedCoRCallback {
public:
    using Fn = std::function<void(const CorpPtr&)>;

    FinishedCoRCallback() = default;
    FinishedCoRCallback(const void* target, const void* tag, Fn fn)
        : mTarget(target)
        , mFn(std::move(fn))
    {
        std::memcpy(mOperation.data(), &tag, sizeof(tag));
    }

    template <class T>
    static FinishedCoRCallback Bind(const std::weak_ptr<T>& target, void (T::*method)(const CorpPtr&))
    {
        FinishedCoRCallback cb;
        std::shared_ptr<T> locked = target.lock();
        cb.mTarget = locked.get();
        cb.mType = &typeid(T);
        static_assert(sizeof(method) <= sizeof(cb.mOperation));
        std::memcpy(cb.mOperation.data(), &method, sizeof(method));
        cb.mFn = [target, method](const CorpPtr& corp) {
            if (std::shared_ptr<T> self = target.lock())
                (self.get()->*method)(corp);
        };
        return cb;
    }
    template <class T>
    static FinishedCoRCallback Bind(const std::shared_ptr<T>& target, void (T::*method)(const CorpPtr&))
    {
        return Bind(std::weak_ptr<T>(target), method);
    }

    void operator()(const CorpPtr& corp) const
    {
        if (mFn)
            mFn(corp);
    }
    explicit operator bool() const { return static_cast<bool>(mFn); }

    friend bool operator==(const FinishedCoRCallback& a, const FinishedCoRCallback& b)
    {
        return a.mTarget == b.mTarget && a.mType == b.mType && a.mOperation == b.mOperation;
    }

private:
    const void* mTarget = nullptr;
    const std::type_info* mType = nullptr;
    // The operation's identity: a member-function pointer's bytes or a tag address.
    std::array<unsigned char, 2 * sizeof(void*)> mOperation{};
    Fn mFn;
};

} // namespace kwo
