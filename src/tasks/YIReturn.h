// Hands a return value to whoever waits on the task without ending it:
// `co_yield YIReturn(value, false);` goes on in the same step, with waitFlag
// true the task goes on at the next NORMAL tick.
#pragma once

#include "tasks/IYieldInstruction.h"

#include <any>

namespace kwo {

class YIReturn : public IYieldInstruction {
public:
    explicit YIReturn(std::any returnValue = {}, bool waitFlag = false)
        : mReturnValue(std::move(returnValue))
        , mWaitFlag(waitFlag)
    {
    }

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType updateType, CoroutineScheduler&) override
    {
        return updateType == UpdateType::NORMAL;
    }

    const std::any& ReturnValue() const { return mReturnValue; }
    void SetReturnValue(std::any value) { mReturnValue = std::move(value); }

private:
    std::any mReturnValue;
    bool mWaitFlag;
};

} // namespace kwo
