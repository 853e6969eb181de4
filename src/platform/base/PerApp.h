// A static field whose value belongs to the current app (AppContext):
// declared, read and written like the static it replaces,
//
//   static inline platform::PerApp<bool> msAppLockedFlag;
//   if (msAppLockedFlag) ...;  msAppLockedFlag = true;
//
// and each app sees a value of its own, starting at Initial (or T{}). Every
// field has a slot of its own, even two of the same type. Constant-
// initialised, so it is usable from any static initialiser.
#pragma once

#include "platform/base/AppContext.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace kwo::platform {

template <class T, auto... Initial> class PerApp {
public:
    constexpr PerApp() = default;
    PerApp(const PerApp&) = delete;
    PerApp& operator=(const PerApp&) = delete;

    // The current app's value.
    T& Value() const { return AppContext::Current().At<Cell>(Index()).mValue; }
    operator T&() const { return Value(); }
    PerApp& operator=(T value)
    {
        Value() = std::move(value);
        return *this;
    }

private:
    struct Cell {
        T mValue{Initial...};
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t Index() const
    {
        size_t index = mIndex.load(std::memory_order_acquire);
        if (index != kNone)
            return index;
        size_t expected = kNone;
        const size_t fresh = AppContext::NewSlotIndex();
        // A thread that lost the race uses the winner's index.
        return mIndex.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel) ? fresh : expected;
    }

    mutable std::atomic<size_t> mIndex{kNone};
};

} // namespace kwo::platform
