/*
 * Start launches the body on the first yield and restarts the same task on later ones; when
 * waiting, Update polls it on NORMAL ticks.
 */
#include "tasks/YIStartStandAloneCoroutine.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

bool YIStartStandAloneCoroutine::Start(UpdateType, CoroutineScheduler& cors)
{
    mCors = cors.weak_from_this();
    if (mCorp) {
        cors.RestartCoroutine(mCorp);
    } else {
        mCorp = cors.StartCoroutine(mCoroutine, mPauseLayer, mStopLayer, mRestartLayer);
        if (!mCorp)
            return true;
    }
    if (!mWaitFlag)
        return true;
    // A task that is no longer active at this point leaves nothing to wait for.
    return !mCorp->IsActive();
}

bool YIStartStandAloneCoroutine::Update(UpdateType updateType, CoroutineScheduler&)
{
    if (updateType != UpdateType::NORMAL)
        return false;
    return !mCorp || !mCorp->IsActive();
}

} // namespace kwo
