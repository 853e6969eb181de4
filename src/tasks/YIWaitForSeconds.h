// Waits a number of seconds of real time, scaled by the global time scale:
//   co_yield std::make_shared<YIWaitForSeconds>(0.5f);
// The wait ends at the first NORMAL tick at which enough time has passed on a
// monotonic stopwatch (not summed frame deltas), so a task held paused keeps
// counting. Break() or a wait callback returning true ends it early; the
// callback's answer replaces an earlier Break(). Yielding the same object
// again goes on counting from its earlier total.
#pragma once

#include "platform/base/Clock.h"
#include "tasks/IYieldInstruction.h"

#include <cstdint>
#include <functional>

namespace kwo {

class YIWaitForSeconds : public IYieldInstruction {
public:
    using WaitCallback = std::function<bool()>;

    explicit YIWaitForSeconds(float seconds, WaitCallback waitCallback = {});

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType updateType, CoroutineScheduler& cors) override;

    void Break() { mBreak = true; }
    int64_t MilliSeconds() const { return mMilliSeconds; }

protected:
    // Asks the wait callback (when set) and reports whether the wait is broken.
    bool PollBreak();

    int64_t mMilliSeconds;
    platform::Stopwatch mStopWatch;
    bool mBreak = false;
    WaitCallback mWaitCallback;
};

} // namespace kwo
