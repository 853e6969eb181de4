/*
 * Start stores the value on the current task, if there is one, before the wait flag decides
 * whether to go on.
 */
#include "tasks/YIReturn.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

bool YIReturn::Start(UpdateType, CoroutineScheduler& cors)
{
    if (CorpPtr corp = cors.CurrentCorProp())
        corp->SetReturnValue(mReturnValue);
    return !mWaitFlag;
}

} // namespace kwo
