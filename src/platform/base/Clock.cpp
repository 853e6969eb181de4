/*
 * Supplies time readings from the system or from a hand-driven clock, and converts ticks to
 * calendar fields and back. Clock::Get() picks the clock through the current app context at every
 * call, and Stopwatch reads through it, so a stopwatch should start and stop under the same clock.
 */
#include "platform/base/Clock.h"

#include "platform/base/AppContext.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace kwo::platform {

int64_t SystemClock::UtcNowTicks()
{
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochTicks + ns / 100;
}

int64_t SystemClock::MonotonicNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void FakeClock::Advance(double seconds)
{
    const auto ns = static_cast<int64_t>(std::llround(seconds * 1e9));
    mMonoNs += ns;
    // Carry the part below one tick so many small steps keep the wall clock
    // in line with the monotonic one.
    mSubTickNs += ns;
    // Two steps of 150 ns add 1 tick and keep 50 ns, then add 2 ticks and keep 0: 3 ticks for 300
    // ns, where rounding each step down would give 2.
    mUtcTicks += mSubTickNs / 100;
    mSubTickNs %= 100;
}

void FakeClock::AdvanceMs(int64_t ms)
{
    // A whole millisecond is exactly 10,000 ticks, so there is no remainder to carry.
    mMonoNs += ms * 1'000'000;
    mUtcTicks += ms * kTicksPerMillisecond;
}

namespace {
struct Installed {
    std::shared_ptr<IClock> clock;
};
IClock& System()
{
    static SystemClock clock;
    return clock;
}
} // namespace

// Looks in the current context, then in the process context, then falls back to the system clock.
// The reference does not keep an installed clock alive, so don't hold it across a Set().
IClock& Clock::Get()
{
    AppContext& context = AppContext::Current();
    if (IClock* own = context.Get<Installed>().clock.get())
        return *own;
    if (!context.IsProcess())
        if (IClock* process = AppContext::Process().Get<Installed>().clock.get())
            return *process;
    return System();
}

void Clock::Set(std::shared_ptr<IClock> clock)
{
    AppContext::Current().Get<Installed>().clock = std::move(clock);
}

UtcDateTime ToUtcDateTime(int64_t ticks)
{
    using namespace std::chrono;
    const int64_t unixTicks = ticks - kUnixEpochTicks;
    // Floor division so dates before 1970 break down correctly too.
    int64_t days = unixTicks / (86400 * kTicksPerSecond);
    int64_t rem = unixTicks % (86400 * kTicksPerSecond);
    // One tick before 1970 gives days 0 and rem -1, which becomes day -1 with 863,999,999,999
    // ticks: 1969-12-31 23:59:59.999.
    if (rem < 0) {
        rem += 86400 * kTicksPerSecond;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    UtcDateTime dt;
    dt.year = static_cast<int>(ymd.year());
    dt.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    dt.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int64_t secs = rem / kTicksPerSecond;
    dt.hour = static_cast<int>(secs / 3600);
    dt.minute = static_cast<int>((secs / 60) % 60);
    dt.second = static_cast<int>(secs % 60);
    dt.millisecond = static_cast<int>((rem % kTicksPerSecond) / kTicksPerMillisecond);
    return dt;
}

// Inverse of ToUtcDateTime down to the millisecond; finer ticks were dropped there and do not come
// back.
int64_t FromUtcDateTime(const UtcDateTime& dt)
{
    using namespace std::chrono;
    const year_month_day ymd{
        year{dt.year}, month{static_cast<unsigned>(dt.month)}, day{static_cast<unsigned>(dt.day)}};
    const int64_t days = sys_days{ymd}.time_since_epoch().count();
    const int64_t secs = days * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second;
    return kUnixEpochTicks + secs * kTicksPerSecond + dt.millisecond * kTicksPerMillisecond;
}

void Stopwatch::Start()
{
    // A second Start() keeps the first start time, so the time already running is not lost.
    if (mRunning)
        return;
    mStartNs = Clock::Get().MonotonicNs();
    mRunning = true;
}

void Stopwatch::Stop()
{
    if (!mRunning)
        return;
    mAccumulatedNs += Clock::Get().MonotonicNs() - mStartNs;
    mRunning = false;
}

void Stopwatch::Reset()
{
    mRunning = false;
    mAccumulatedNs = 0;
}

void Stopwatch::Restart()
{
    Reset();
    Start();
}

int64_t Stopwatch::ElapsedMilliseconds() const
{
    // Nanoseconds are summed before the division, so two runs of 0.6 ms read as 1 ms rather than
    // 0.
    int64_t ns = mAccumulatedNs;
    if (mRunning)
        ns += Clock::Get().MonotonicNs() - mStartNs;
    return ns / 1'000'000;
}

} // namespace kwo::platform
