// The key that only CoroutineScheduler can create. Task setters that take it
// are open for reading the code but callable only by the scheduler, so code
// outside it can read a task's run state but not forge it.
#pragma once

namespace kwo {

class CoroutineSchedulerPrivateKey {
    friend class CoroutineScheduler;
    CoroutineSchedulerPrivateKey() = default;

public:
    CoroutineSchedulerPrivateKey(const CoroutineSchedulerPrivateKey&) = default;
};

} // namespace kwo
