// A callback bound to one object and one of its member functions.
//
// The key-change lists of Crypt must tell registrations apart by the object
// they belong to and the operation they run, so that a record can take out
// exactly its own entry ("the most recently added equal entry"). A
// std::function cannot be compared; this type can: two callbacks are equal
// when they are bound to the same object and the same member function.
// It holds a raw pointer, so the bound object must unregister itself before
// it dies (Device and Password do so in their destructors).
#pragma once

#include <cstddef>
#include <functional>

namespace kwo {

template <typename... Args> class CryptCallback {
public:
    CryptCallback() = default;

    template <auto Member, typename T> static CryptCallback Bind(T* object)
    {
        CryptCallback c;
        c.mObject = object;
        c.mInvoke = &Invoke<Member, T>;
        return c;
    }

    void operator()(Args... args) const
    {
        if (mInvoke)
            mInvoke(mObject, args...);
    }
    explicit operator bool() const { return mInvoke != nullptr; }
    bool operator==(const CryptCallback& other) const = default;

    size_t Hash() const
    {
        return std::hash<const void*>()(mObject) * 31u
            ^ std::hash<const void*>()(reinterpret_cast<const void*>(mInvoke));
    }

private:
    using InvokeFn = void (*)(void*, Args...);

    // One instantiation per (type, member) pair, so its address identifies
    // the operation.
    template <auto Member, typename T> static void Invoke(void* object, Args... args)
    {
        (static_cast<T*>(object)->*Member)(args...);
    }

    void* mObject = nullptr;
    InvokeFn mInvoke = nullptr;
};

} // namespace kwo
