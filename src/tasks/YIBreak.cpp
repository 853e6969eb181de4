/*
 * Stores the value on the current task, if any, before the task ends.
 */
#include "tasks/YIBreak.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

bool YIBreak::Start(UpdateType, CoroutineScheduler& cors)
{
    if (CorpPtr corp = cors.CurrentCorProp())
        corp->SetReturnValue(mReturnValue);
    return false;
}

} // namespace kwo
