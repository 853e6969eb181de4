// Waits for the next FIXED tick (the fixed physics step).
#pragma once

#include "tasks/IYieldInstruction.h"

namespace kwo {

class YIWaitForFixedUpdate : public IYieldInstruction {
public:
    bool Start(UpdateType, CoroutineScheduler&) override { return false; }
    bool Update(UpdateType updateType, CoroutineScheduler&) override
    {
        return updateType == UpdateType::FIXED;
    }
};

} // namespace kwo
