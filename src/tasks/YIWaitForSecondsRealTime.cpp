/*
 * Compares the unscaled stopwatch reading with the limit as integers, after asking the wait
 * callback on the same tick.
 */
#include "tasks/YIWaitForSecondsRealTime.h"

namespace kwo {

bool YIWaitForSecondsRealTime::Update(UpdateType updateType, CoroutineScheduler&)
{
    if (updateType != UpdateType::NORMAL)
        return false;
    const bool broken = PollBreak();
    return mStopWatch.ElapsedMilliseconds() >= mMilliSeconds || broken;
}

} // namespace kwo
