// What a task yields to say when it may go on.
//
// The scheduler calls Start() once, in the step in which the task yields the
// instruction (true: go on at once in the same step; false: wait), then
// Update() in each later step of that task, on every kind of tick, until it
// returns true. During both calls the scheduler's CurrentCorProp() is the
// yielding task. Instructions are always held through std::shared_ptr; a body
// may also yield one by value (`co_yield YIBreak(value);`), which is moved
// into a shared object.
#pragma once

#include "tasks/Forward.h"
#include "tasks/TaskEnums.h"

namespace kwo {

class IYieldInstruction : public std::enable_shared_from_this<IYieldInstruction> {
public:
    virtual ~IYieldInstruction() = default;

    virtual bool Start(UpdateType updateType, CoroutineScheduler& cors) = 0;
    virtual bool Update(UpdateType updateType, CoroutineScheduler& cors) = 0;

    // True for YIBreak and its subclasses: when their Start() returns false
    // the scheduler ends the task right there instead of letting it wait.
    virtual bool IsBreakFamily() const { return false; }
};

} // namespace kwo
