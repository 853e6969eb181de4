// Makes sure the phone's clock is never turned back while data exists: the
// access codes depend on it. Once a minute it stores the current UTC time
// under "TimeWatchdog"; whenever the stored time is not earlier than the
// current one, or cannot be read, it wipes all data and drops the
// administrator login through the session controller. It runs from the
// first frame, whatever the login state and the permissions.
#pragma once

#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "util/BaseSingletonScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

class TimeWatchdogScript : public BaseSingletonScript<TimeWatchdogScript> {
public:
    inline static const std::string mcTimeWatchdogKey = "TimeWatchdog";
    static constexpr float mcCheckInterval = 60.0f;
    // The last tick of 31 December 9999.
    static constexpr int64_t mcMaxTicks = 3'155'378'975'999'999'999LL;

    TimeWatchdogScript();

    // The stored text as ticks; none when it is not a decimal signed 64-bit
    // number of the valid range.
    [[nodiscard]] static std::optional<int64_t> ParseTicks(std::string_view text);
    // One pass: wipe when the stored time is missing, unreadable or not
    // earlier than now; then store now. True when it wiped.
    bool CheckAndStore();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    CorRunner MainCoR();

    OwnedScheduler mCors;
};

} // namespace kwo
