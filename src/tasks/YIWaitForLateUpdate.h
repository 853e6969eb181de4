// Waits for the next LATE tick (after the ordinary per-frame updates).
#pragma once

#include "tasks/IYieldInstruction.h"

namespace kwo {

class YIWaitForLateUpdate : public IYieldInstruction {
public:
    bool Start(UpdateType, CoroutineScheduler&) override { return false; }
    bool Update(UpdateType updateType, CoroutineScheduler&) override
    {
        return updateType == UpdateType::LATE;
    }
};

} // namespace kwo
