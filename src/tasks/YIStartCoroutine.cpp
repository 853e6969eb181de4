/*
 * The first Start creates the child and links it with its parent in both directions. The base
 * class then finds mCorp set and runs it through RestartCoroutine, as it does on later yields.
 */
#include "tasks/YIStartCoroutine.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

bool YIStartCoroutine::Start(UpdateType updateType, CoroutineScheduler& cors)
{
    if (!mCorp) {
        mCorp = CoroutineScheduler::NewCoroutine(mCoroutine, mPauseLayer, mStopLayer, mRestartLayer);
        if (!mCorp)
            return true;
        if (CorpPtr parent = cors.CurrentCorProp()) {
            mCorp->SetParentCorp(parent);
            parent->GetChildCorpList().push_back(mCorp);
        }
    }
    return YIStartStandAloneCoroutine::Start(updateType, cors);
}

} // namespace kwo
