// A member that takes no room until first used: a unique_ptr that copies
// what it holds. Caches and rarely used state of controls that a list
// holds ten thousand of (a label's measures, a fade in progress) live in
// one, so an idle row does not pay for them.
#pragma once

#include <memory>

namespace kwo::platform {

template <class T> class LazyField {
public:
    LazyField() = default;
    LazyField(const LazyField& other)
        : mValue(other.mValue ? std::make_unique<T>(*other.mValue) : nullptr)
    {
    }
    LazyField& operator=(const LazyField& other)
    {
        if (this != &other)
            mValue = other.mValue ? std::make_unique<T>(*other.mValue) : nullptr;
        return *this;
    }

    // Null until Make().
    T* Get() const { return mValue.get(); }
    T& Make()
    {
        if (!mValue)
            mValue = std::make_unique<T>();
        return *mValue;
    }
    void Reset() { mValue.reset(); }

private:
    std::unique_ptr<T> mValue;
};

} // namespace kwo::platform
