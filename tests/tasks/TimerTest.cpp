/*
 * Checks a countdown timer against two time sources: game time, moved by Frame, and real time,
 * moved by the fake clock. The timer counts lazily: a query takes off the time passed since the
 * last one and may stop the timer, so the order of the checks matters.
 */
#include "TaskTestSupport.h"

#include "tasks/Timer.h"

namespace kwo::test {
namespace {

class TimerTest : public TaskTest {
protected:
    static void Frame(float seconds) { platform::Time::BeginFrame(seconds); }
};

TEST_F(TimerTest, CountsDownOnGameTimeAndStopsAtZero)
{
    Timer timer(2.f, true);
    EXPECT_TRUE(timer.IsRunning());
    Frame(0.5f);
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 1.5f);
    EXPECT_FLOAT_EQ(timer.CurrentInvTimerValue(), 0.5f);
    EXPECT_FALSE(timer.IsTimeElapsed());
    Frame(1.5f);
    // This query is the one that counts the last 1.5 s, so it still finds the timer running and
    // then stops it; asked again below, it answers false.
    EXPECT_TRUE(timer.IsRunningAndTimeElapsed());
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 0.f);
    EXPECT_FALSE(timer.IsRunningAndTimeElapsed());
    EXPECT_TRUE(timer.IsTimeElapsed());
}

TEST_F(TimerTest, GameAndRealClocksAreCountedSeparately)
{
    Timer timer(2.f, true);
    platform::Time::SetTimeScale(0.f); // game time stands still while real time runs
    mClock->Advance(0.5);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 2.f);
    // Reading the game value moved the real reference time too, so the 0.5 s before it is not
    // charged here: 2 - 0.25 = 1.75.
    mClock->Advance(0.25);
    EXPECT_FLOAT_EQ(timer.CurrentRealTimerValue(), 1.75f);
    EXPECT_FLOAT_EQ(timer.CurrentInvRealTimerValue(), 0.25f);
    // Each span is counted once: the real query above moved both reference times.
    mClock->Advance(0.25);
    EXPECT_FLOAT_EQ(timer.RealDtime(), 0.25f);
    EXPECT_FLOAT_EQ(timer.CurrentRealTimerValue(), 1.5f);
}

TEST_F(TimerTest, PauseKeepsTheRemainderAndStopStartBeginsAgain)
{
    Timer timer(2.f, true);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 1.5f);
    timer.Pause();
    Frame(5.f); // not counted while paused
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 1.5f);
    timer.Start();
    Frame(0.5f);
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 1.f);
    EXPECT_FLOAT_EQ(timer.CurrentInvTimerValue(), 1.f);
    timer.StopStart();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 2.f);
    // Unlike Pause, Stop gives up the remainder, which is why the timer counts as elapsed with 2 s
    // left.
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(timer.IsTimeElapsed());
}

TEST_F(TimerTest, StartAndResetRules)
{
    Timer idle;
    EXPECT_TRUE(idle.IsTimeElapsed()); // not running with nothing left
    idle.Start(0.f);
    EXPECT_FALSE(idle.IsRunning());
    idle.Start(-1.f);
    EXPECT_FALSE(idle.IsRunning());

    Timer timer(2.f, true);
    Frame(0.5f);
    timer.Start(4.f); // already running: the countdown goes on from the new value, old reference time
    // The 0.5 s frame was not queried before Start, so it comes off the new value: 4 - 0.5 = 3.5.
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 3.5f);
    EXPECT_FLOAT_EQ(timer.TimerValue(), 4.f);

    timer.SetTimerValue(10.f); // the duration only
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 3.5f);
    Frame(1.f);
    // The second that just passed is dropped, not taken off the new 10 s.
    timer.ResetTimerValue();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.CurrentTimerValue(), 10.f);

    timer.SetCurrentTimerValue(0.25f);
    Frame(0.25f);
    // Dtime itself takes the span off the remainder, so this call uses up the 0.25 s and stops the
    // timer.
    EXPECT_FLOAT_EQ(timer.Dtime(), 0.25f);
    EXPECT_FALSE(timer.IsRunning());

    Timer stopped(3.f, false);
    stopped.SetTimerValue(0.f);
    stopped.ResetTimerValue(); // a zero duration does not run
    EXPECT_FALSE(stopped.IsRunning());
    stopped.Start();
    EXPECT_FALSE(stopped.IsRunning());
}

} // namespace
} // namespace kwo::test
