/*
 * Checks calendar conversion, the stopwatch, frame time and the fake clock that makes them
 * repeatable. The fixture installs a new fake clock for each of its tests and moves it by hand, so
 * elapsed times can be compared exactly. The last test drives a clock directly without installing
 * it.
 */
#include "platform/base/Clock.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace kwo::platform {
namespace {

struct FakeClockFixture : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    void SetUp() override
    {
        // The clock goes in before the reset, so that startup time counts from the fake clock's
        // reading.
        Clock::Set(clock);
        Time::Reset();
    }
    void TearDown() override { Clock::Set(nullptr); }
};

TEST(UtcDateTimeTest, RoundTripsCalendarFields)
{
    struct Case {
        UtcDateTime dt;
        int64_t ticks;
    };
    // Tick 0 is the first day of year 1, and the last row lies 60 seconds before the Unix epoch,
    // so negative Unix seconds must convert too.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0}, kUnixEpochTicks},
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{2024, 2, 29, 23, 59, 59, 999}, TicksFromUnixSeconds(1709251199) + 999 * kTicksPerMillisecond},
        {{1969, 12, 31, 23, 59, 0, 0}, TicksFromUnixSeconds(-60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(FromUtcDateTime(c.dt), c.ticks);
        const UtcDateTime back = ToUtcDateTime(c.ticks);
        EXPECT_EQ(back.year, c.dt.year);
        EXPECT_EQ(back.month, c.dt.month);
        EXPECT_EQ(back.day, c.dt.day);
        EXPECT_EQ(back.hour, c.dt.hour);
        EXPECT_EQ(back.minute, c.dt.minute);
        EXPECT_EQ(back.second, c.dt.second);
        EXPECT_EQ(back.millisecond, c.dt.millisecond);
    }
}

TEST_F(FakeClockFixture, StopwatchResumesFromItsTotal)
{
    Stopwatch sw;
    sw.Start();
    clock->AdvanceMs(300);
    sw.Stop();
    // Time passing while stopped must not count: 300 + 250 gives 550, not 1550.
    clock->AdvanceMs(1000);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 300);
    sw.Start();
    clock->AdvanceMs(250);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 550);
}

TEST_F(FakeClockFixture, WallClockJumpDoesNotMoveRealTime)
{
    clock->Advance(2.0);
    clock->SetUtcTicks(kUnixEpochTicks);
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 2.0);
    EXPECT_EQ(Time::UtcNowTicks(), kUnixEpochTicks);
}

TEST_F(FakeClockFixture, TimeScaleScalesGameTimeOnly)
{
    Time::SetTimeScale(0.5f);
    Time::BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    // 0.05f widened to double is not exactly 0.05, so a plain double literal would fail here.
    EXPECT_DOUBLE_EQ(Time::GameTime(), static_cast<double>(0.05f));
    EXPECT_EQ(Time::FrameCount(), 1);
}

} // namespace
} // namespace kwo::platform

namespace kwo::platform {
namespace {

TEST(FakeClockTest, ManySmallStepsKeepWallAndMonotonicClocksTogether)
{
    FakeClock clock(0);
    for (int i = 0; i < 600; ++i)
        clock.Advance(1.0 / 60.0);
    // One tick is 100 ns. Cutting each 1/60 s step to whole ticks on its own would lose about 0.67
    // tick a time, some 400 over 600 steps, and part the two clocks.
    EXPECT_EQ(clock.MonotonicNs() / 100, clock.UtcNowTicks());
}

} // namespace
} // namespace kwo::platform
