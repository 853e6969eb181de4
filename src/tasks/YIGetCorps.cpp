/*
 * Start stores weak references to the scheduler and its current task, then lets that task go on.
 */
#include "tasks/YIGetCorps.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

bool YIGetCorps::Start(UpdateType, CoroutineScheduler& cors)
{
    mCors = cors.weak_from_this();
    mCorp = cors.CurrentCorProp();
    return true;
}

} // namespace kwo
