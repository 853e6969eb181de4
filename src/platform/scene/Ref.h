// Ref<T>: the handle through which everything outside the scene refers to a
// GameObject or a component. It stores the target's slot and generation, so
// once the target is destroyed every Ref to it converts to false and Get()
// returns null — "a destroyed row counts as none" needs no extra code.
// Lambdas and callbacks capture Refs, never raw pointers.
//
// RefVisitor is how a component lists its Ref fields (VisitRefs) so that
// Instantiate can point references inside a copied tree at the copies.
#pragma once

#include "platform/scene/Object.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace kwo::platform {

namespace detail {
// While a RefProbe is active on this thread, every Ref constructed inside
// its byte range is noted (see SceneFields.h: the check that a component
// declares all of its Ref members). Off, it costs one thread-local load.
struct RefProbeState {
    const void* begin;
    size_t size;
    std::vector<const void*>* seen;
};
constinit inline thread_local RefProbeState* tRefProbe = nullptr;
inline void NoteRef(const void* at)
{
    if (RefProbeState* p = tRefProbe) [[unlikely]] {
        const auto* b = static_cast<const std::byte*>(p->begin);
        const auto* a = static_cast<const std::byte*>(at);
        if (a >= b && a < b + p->size)
            p->seen->push_back(at);
    }
}
} // namespace detail

class RefProbe {
public:
    RefProbe(const void* begin, size_t size, std::vector<const void*>& seen)
        : mState{begin, size, &seen}
        , mPrevious(detail::tRefProbe)
    {
        detail::tRefProbe = &mState;
    }
    ~RefProbe() { detail::tRefProbe = mPrevious; }
    RefProbe(const RefProbe&) = delete;
    RefProbe& operator=(const RefProbe&) = delete;

private:
    detail::RefProbeState mState;
    detail::RefProbeState* mPrevious;
};

class RefBase {
public:
    bool IsNone() const { return Resolve() == nullptr; }
    Object* Resolve() const { return ObjectDB::Resolve(mSlot, mGeneration); }
    // Identity: equal when both name the same slot and generation. This stays
    // stable when the target dies, so a Ref can key a map; ask "is it gone?"
    // with `ref == nullptr` or `!ref`.
    bool operator==(const RefBase& other) const
    {
        return mSlot == other.mSlot && mGeneration == other.mGeneration;
    }
    bool operator==(std::nullptr_t) const { return IsNone(); }
    uint32_t Slot() const { return mSlot; }
    uint32_t Generation() const { return mGeneration; }

    RefBase() { detail::NoteRef(this); }
    RefBase(const RefBase&) = default;
    RefBase& operator=(const RefBase&) = default;
    explicit RefBase(const Object* o)
    {
        detail::NoteRef(this);
        if (o) {
            mSlot = o->Slot();
            mGeneration = o->Generation();
        }
    }

private:
    friend class RefVisitor;
    uint32_t mSlot = 0;
    uint32_t mGeneration = 0;
};

template <class T> class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* target)
        : RefBase(target)
    {
    }
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other)
        : RefBase(other.Get())
    {
    }
    static Ref From(T* target) { return Ref(target); }

    T* Get() const
    {
        if constexpr (std::is_same_v<T, Object>)
            return Resolve();
        else
            return static_cast<T*>(Resolve());
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // A checked down-cast: none when the target is not a U.
    template <class U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }
};

class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    template <class T> void operator()(Ref<T>& ref) { Visit(ref); }
    template <class T> void operator()(std::vector<Ref<T>>& refs)
    {
        for (auto& r : refs)
            Visit(r);
    }

protected:
    virtual void Visit(RefBase& ref) = 0;
    static void Retarget(RefBase& ref, uint32_t slot, uint32_t generation)
    {
        ref.mSlot = slot;
        ref.mGeneration = generation;
    }
};

} // namespace kwo::platform

template <class T> struct std::hash<kwo::platform::Ref<T>> {
    size_t operator()(const kwo::platform::Ref<T>& r) const
    {
        return std::hash<uint64_t>{}((uint64_t(r.Slot()) << 32) | r.Generation());
    }
};
