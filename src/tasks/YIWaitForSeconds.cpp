/*
 * The seconds become whole milliseconds once, at construction, and each NORMAL tick compares them
 * with the scaled stopwatch reading.
 */
#include "tasks/YIWaitForSeconds.h"

#include "platform/base/Time.h"

#include <cmath>
#include <limits>

namespace kwo {

namespace {
int64_t ToMilliSeconds(float seconds)
{
    // Computed in float and truncated toward zero; NaN and out-of-range
    // values are clamped so the conversion is defined.
    const float ms = seconds * 1000.0f;
    if (std::isnan(ms))
        return 0;
    // The limit lies just below the int64_t maximum of about 9.223e18, so the cast further down
    // stays in range.
    if (ms >= 9.2e18f)
        return std::numeric_limits<int64_t>::max();
    if (ms <= -9.2e18f)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ms);
}
} // namespace

YIWaitForSeconds::YIWaitForSeconds(float seconds, WaitCallback waitCallback)
    : mMilliSeconds(ToMilliSeconds(seconds))
    , mWaitCallback(std::move(waitCallback))
{
}

bool YIWaitForSeconds::Start(UpdateType, CoroutineScheduler&)
{
    mStopWatch.Start();
    return false;
}

bool YIWaitForSeconds::PollBreak()
{
    if (mWaitCallback)
        mBreak = mWaitCallback();
    return mBreak;
}

bool YIWaitForSeconds::Update(UpdateType updateType, CoroutineScheduler&)
{
    if (updateType != UpdateType::NORMAL)
        return false;
    const bool broken = PollBreak();
    // The current scale applies to the whole elapsed time, not just to the last frame: 600 ms at
    // scale 0.5 count as 300.
    const float elapsed = static_cast<float>(mStopWatch.ElapsedMilliseconds()) * platform::Time::TimeScale();
    return elapsed >= static_cast<float>(mMilliSeconds) || broken;
}

} // namespace kwo
