// Waits until a download request reports that it is done (checked on NORMAL
// ticks); an empty request does not hold the task.
#pragma once

#include "tasks/IDownloadRequest.h"
#include "tasks/IYieldInstruction.h"

#include <memory>

namespace kwo {

class YIWaitForWWW : public IYieldInstruction {
public:
    explicit YIWaitForWWW(std::shared_ptr<IDownloadRequest> www)
        : mWWW(std::move(www))
    {
    }

    bool Start(UpdateType, CoroutineScheduler&) override { return false; }
    bool Update(UpdateType updateType, CoroutineScheduler&) override
    {
        return updateType == UpdateType::NORMAL && (!mWWW || mWWW->IsDone());
    }

private:
    std::shared_ptr<IDownloadRequest> mWWW;
};

} // namespace kwo
