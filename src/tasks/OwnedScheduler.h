// A component's own task scheduler, as a member:
//
//   class Blinker : public Behaviour<Blinker> { ... OwnedScheduler mCors; };
//
// The scheduler is made with the holder (so it belongs to the app current
// at that moment) and disposed when the holder is destroyed. Members
// declared after it are gone by then, so a component whose task callbacks
// need them disposes earlier, in OnDestroy; the last dispose then finds
// nothing left. It is as large as a CorsPtr, so an owner's layout stays put.
//
// A copy gets a scheduler of its own, as a copy made from the scene fields
// gets from its default constructor: a copy that shared the original's
// would stop the original's tasks when it goes.
#pragma once

#include "tasks/CoroutineScheduler.h"

namespace kwo {

class OwnedScheduler {
public:
    OwnedScheduler()
        : mCors(CoroutineScheduler::Create())
    {
    }
    OwnedScheduler(const OwnedScheduler&)
        : OwnedScheduler()
    {
    }
    // Neither moved nor reassigned: a scheduler stays with the owner that
    // made it, and its tasks hold handles to that owner.
    OwnedScheduler(OwnedScheduler&&) = delete;
    OwnedScheduler& operator=(const OwnedScheduler&) = delete;
    OwnedScheduler& operator=(OwnedScheduler&&) = delete;
    ~OwnedScheduler() { mCors->Dispose(); }

    CoroutineScheduler* operator->() const { return mCors.get(); }
    CoroutineScheduler& operator*() const { return *mCors; }
    // For a helper that keeps using the owner's scheduler.
    const CorsPtr& Ptr() const { return mCors; }

private:
    const CorsPtr mCors;
};

} // namespace kwo
