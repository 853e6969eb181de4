/*
 * Counts down by subtracting the span since the last reference times, on the clock the query
 * names. Queries of the time left or elapsed go through CalcTime(), which changes state, so even
 * reading a value can end the countdown.
 */
#include "tasks/Timer.h"

#include "platform/base/Time.h"

namespace kwo {

namespace {
float GameNow()
{
    return static_cast<float>(platform::Time::GameTime());
}
float RealNow()
{
    return static_cast<float>(platform::Time::RealtimeSinceStartup());
}
} // namespace

Timer::Timer(float value, bool startFlag)
    : mMemTimerValue(value)
    , mTimerValue(value)
{
    if (startFlag)
        Start();
}

void Timer::TakeReferenceTimes()
{
    mLastTime = GameNow();
    mLastRealTime = RealNow();
}

bool Timer::CalcTime(bool realFlag)
{
    const float now = realFlag ? RealNow() : GameNow();
    const float last = realFlag ? mLastRealTime : mLastTime;
    mDtime = now - last;
    // The reference times move on even when not running, so paused time is dropped: with 2 left, a
    // 0.5 s span leaves 1.5 if running, 2 if paused.
    if (mRunningFlag)
        mTimerValue -= now - last;
    TakeReferenceTimes();
    // A stopped timer already at zero also reports true, not just one running out now.
    if (mTimerValue <= 0.f) {
        mTimerValue = 0.f;
        mRunningFlag = false;
        return true;
    }
    return false;
}

float Timer::CurrentTimerValue()
{
    CalcTime(false);
    return mTimerValue;
}

float Timer::CurrentRealTimerValue()
{
    CalcTime(true);
    return mTimerValue;
}

void Timer::SetCurrentTimerValue(float value)
{
    mTimerValue = value;
    TakeReferenceTimes();
}

float Timer::CurrentInvTimerValue()
{
    CalcTime(false);
    return mMemTimerValue - mTimerValue;
}

float Timer::CurrentInvRealTimerValue()
{
    CalcTime(true);
    return mMemTimerValue - mTimerValue;
}

float Timer::Dtime()
{
    CalcTime(false);
    return mDtime;
}

float Timer::RealDtime()
{
    CalcTime(true);
    return mDtime;
}

void Timer::Start()
{
    if (mRunningFlag)
        return;
    // A spent countdown begins again from the whole duration.
    if (mTimerValue <= 0.f) {
        Start(mMemTimerValue);
        return;
    }
    // Resuming keeps the set duration, so the elapsed time and a later
    // StopStart() still refer to the whole countdown, not to the remainder.
    TakeReferenceTimes();
    mRunningFlag = true;
}

void Timer::Start(float value)
{
    mMemTimerValue = value;
    mTimerValue = value;
    if (value <= 0.f) {
        mRunningFlag = false;
        return;
    }
    if (mRunningFlag)
        return;
    TakeReferenceTimes();
    mRunningFlag = true;
}

void Timer::StopStart()
{
    // Zero makes Start() take the full duration, and the cleared flag gets it past its early
    // return.
    mTimerValue = 0.f;
    mRunningFlag = false;
    Start();
}

void Timer::Stop()
{
    mTimerValue = 0.f;
    mRunningFlag = false;
}

void Timer::ResetTimerValue()
{
    mTimerValue = mMemTimerValue;
    // A paused timer stays paused, and a zero duration cannot run.
    mRunningFlag = mRunningFlag && mMemTimerValue > 0.f;
    TakeReferenceTimes();
}

} // namespace kwo
