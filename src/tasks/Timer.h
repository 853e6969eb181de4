// A countdown that is advanced lazily: every query first moves it on by the
// time passed since the last query, on the game clock (scaled, advanced per
// frame) or on the real-time clock (seconds since start-up).
//
//   Timer t(2.f, true);
//   if (t.IsTimeElapsed()) ...;      // game time
//   float left = t.CurrentRealTimerValue();
//
// Both reference times move on at every calculation, so mixing the two
// clocks counts each span once, on the clock of the query that saw it.
#pragma once

namespace kwo {

class Timer {
public:
    Timer() = default;
    Timer(float value, bool startFlag);

    float TimerValue() const { return mMemTimerValue; }
    // Sets the duration; a running countdown is not touched.
    void SetTimerValue(float value) { mMemTimerValue = value; }

    float CurrentTimerValue();
    float CurrentRealTimerValue();
    void SetCurrentTimerValue(float value);
    void SetCurrentRealTimerValue(float value) { SetCurrentTimerValue(value); }
    float CurrentInvTimerValue();
    float CurrentInvRealTimerValue();

    bool IsTimeElapsed() { return CalcTime(false); }
    bool IsRealTimeElapsed() { return CalcTime(true); }
    bool IsRunningAndTimeElapsed() { return mRunningFlag && CalcTime(false); }
    bool IsRunningAndRealTimeElapsed() { return mRunningFlag && CalcTime(true); }
    float Dtime();
    float RealDtime();
    bool IsRunning() const { return mRunningFlag; }

    void Start();
    void Start(float value);
    void StopStart();
    // Time since the last query is not counted: the timer cannot know which
    // clock its user reads, so query it before pausing.
    void Pause() { mRunningFlag = false; }
    void Stop();
    void ResetTimerValue();

private:
    bool CalcTime(bool realFlag);
    void TakeReferenceTimes();

    float mMemTimerValue = 0.f;
    float mTimerValue = 0.f;
    float mLastTime = 0.f;
    float mLastRealTime = 0.f;
    float mDtime = 0.f;
    bool mRunningFlag = false;
};

} // namespace kwo
