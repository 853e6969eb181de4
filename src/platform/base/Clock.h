// The one source of time readings for the whole app.
//
// Every reading of "now" (UTC wall time, the monotonic stopwatch, real time
// since start-up) goes through Clock::Get(), so tests install a FakeClock and
// run waits, timers and the clock watchdog without sleeping. Install a clock
// before the first frame; swapping it while tasks run is not supported.
//
// The clock belongs to the current app (AppContext): two phones in one test
// may share one fake clock or run on two. An app without a clock of its own
// reads the one installed for the process, else the system clock.
#pragma once

#include <cstdint>
#include <memory>

namespace kwo::platform {

// .NET-style UTC ticks: 100 ns units since 0001-01-01T00:00:00Z.
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

class IClock {
public:
    virtual ~IClock() = default;
    // Current UTC wall-clock time in ticks. May jump (the user can set it).
    virtual int64_t UtcNowTicks() = 0;
    // Monotonic nanoseconds from an arbitrary origin; never goes back.
    virtual int64_t MonotonicNs() = 0;
};

class SystemClock final : public IClock {
public:
    int64_t UtcNowTicks() override;
    int64_t MonotonicNs() override;
};

// A clock that only moves when told to. Advance() moves both readings,
// SetUtcTicks() moves only the wall clock (a user changing the phone's time).
class FakeClock final : public IClock {
public:
    explicit FakeClock(int64_t utcTicks = kUnixEpochTicks + 1'767'225'600LL * kTicksPerSecond)
        : mUtcTicks(utcTicks)
    {
    }
    int64_t UtcNowTicks() override { return mUtcTicks; }
    int64_t MonotonicNs() override { return mMonoNs; }
    void Advance(double seconds);
    void AdvanceMs(int64_t ms);
    void SetUtcTicks(int64_t ticks) { mUtcTicks = ticks; }

private:
    int64_t mUtcTicks;
    int64_t mMonoNs = 0;
    int64_t mSubTickNs = 0;
};

class Clock {
public:
    static IClock& Get();
    // Installs a clock for the current app (for the process where no app is
    // current); null takes it out again.
    static void Set(std::shared_ptr<IClock> clock);
};

// UTC calendar fields of a tick value (proleptic Gregorian).
struct UtcDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
UtcDateTime ToUtcDateTime(int64_t ticks);
int64_t FromUtcDateTime(const UtcDateTime& dt);

inline int64_t TicksFromUnixSeconds(int64_t s)
{
    return kUnixEpochTicks + s * kTicksPerSecond;
}
inline int64_t UnixSecondsFromTicks(int64_t t)
{
    return (t - kUnixEpochTicks) / kTicksPerSecond;
}

// Monotonic stopwatch with whole-millisecond readings. Stop() keeps the
// total; Start() after Stop() resumes counting from that total.
class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool IsRunning() const { return mRunning; }
    int64_t ElapsedMilliseconds() const;

private:
    bool mRunning = false;
    int64_t mStartNs = 0;
    int64_t mAccumulatedNs = 0;
};

} // namespace kwo::platform
