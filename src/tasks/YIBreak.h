// Ends the yielding task with a return value: `co_yield YIBreak(true);`.
//
// Its Start() sets the task's ReturnValue and answers false, and for this
// family of instructions the scheduler ends the task on false instead of
// letting it wait. A parent waiting on it through YIStartCoroutine then reads
// the value from the child's ReturnValue.
#pragma once

#include "tasks/IYieldInstruction.h"

#include <any>

namespace kwo {

class YIBreak : public IYieldInstruction {
public:
    explicit YIBreak(std::any returnValue = {})
        : mReturnValue(std::move(returnValue))
    {
    }

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType, CoroutineScheduler&) override { return false; }
    bool IsBreakFamily() const final { return true; }

protected:
    std::any mReturnValue;
};

} // namespace kwo
