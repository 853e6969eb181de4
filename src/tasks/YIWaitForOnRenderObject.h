// Waits for the next ONRENDEROBJECT tick (after rendering).
#pragma once

#include "tasks/IYieldInstruction.h"

namespace kwo {

class YIWaitForOnRenderObject : public IYieldInstruction {
public:
    bool Start(UpdateType, CoroutineScheduler&) override { return false; }
    bool Update(UpdateType updateType, CoroutineScheduler&) override
    {
        return updateType == UpdateType::ONRENDEROBJECT;
    }
};

} // namespace kwo
