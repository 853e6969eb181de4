// Starts another task on the yielding task's scheduler and, with waitFlag,
// waits until it has ended; without, the new task runs alongside.
//
//   auto sub = std::make_shared<YIStartStandAloneCoroutine>(body, true);
//   co_yield sub;
//   bool ok = std::any_cast<bool>(sub->Corp()->ReturnValue());
//
// The started task is independent: stopping the yielding task leaves it
// running (YIStartCoroutine makes a child instead). Yielding the same object
// again restarts the same task.
#pragma once

#include "tasks/CoroutineBody.h"
#include "tasks/IYieldInstruction.h"

#include <memory>

namespace kwo {

class YIStartStandAloneCoroutine : public IYieldInstruction {
public:
    YIStartStandAloneCoroutine(CoroutineBody coroutine, bool waitFlag, LayerType pauseLayer = LayerType::NONE,
        LayerType stopLayer = LayerType::NONE, LayerType restartLayer = LayerType::NONE)
        : mCoroutine(std::move(coroutine))
        , mPauseLayer(pauseLayer)
        , mStopLayer(stopLayer)
        , mRestartLayer(restartLayer)
        , mWaitFlag(waitFlag)
    {
    }

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType updateType, CoroutineScheduler& cors) override;

    // The started task (empty before the first yield or for an empty body).
    const CorpPtr& Corp() const { return mCorp; }
    CorsPtr Cors() const { return mCors.lock(); }

protected:
    CoroutineBody mCoroutine;
    CorpPtr mCorp;
    // Weak: the scheduler holds the yielding task, whose frame holds this object.
    std::weak_ptr<CoroutineScheduler> mCors;
    LayerType mPauseLayer;
    LayerType mStopLayer;
    LayerType mRestartLayer;
    bool mWaitFlag;
};

} // namespace kwo
