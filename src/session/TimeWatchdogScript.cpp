#include "session/TimeWatchdogScript.h"

#include "platform/base/Log.h"
#include "platform/base/Time.h"
#include "platform/prefs/Prefs.h"
#include "session/MainScript.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSecondsRealTime.h"

#include <charconv>

namespace kwo {

TimeWatchdogScript::TimeWatchdogScript() = default;

std::optional<int64_t> TimeWatchdogScript::ParseTicks(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // from_chars takes no leading '+', which a decimal text may carry.
    std::string_view digits = text;
    if (digits.front() == '+')
        digits.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Both tests are needed: "12a" parses as 12 but stops early, while a number too large for 64
    // bits reports an error. A lone "+" leaves no digits and fails too.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (value < 0 || value > mcMaxTicks)
        return std::nullopt;
    return value;
}

bool TimeWatchdogScript::CheckAndStore()
{
    bool wiped = false;
    const auto stored = ParseTicks(platform::Prefs::GetString(mcTimeWatchdogKey));
    // Equality counts as turned back: stored 1000 passes at 1001 but not at 1000. A first run has
    // nothing stored and therefore takes this branch as well.
    if (!stored || *stored >= platform::Time::UtcNowTicks()) {
        if (auto* main = MainScript::Instance()) {
            main->DeleteAllData();
            main->AdminLogout();
        }
        wiped = true;
    }
    // Written after the wipe and from a fresh clock reading, so one step back causes one wipe
    // instead of another every minute until the clock catches up.
    platform::Prefs::SetString(mcTimeWatchdogKey, std::to_string(platform::Time::UtcNowTicks()));
    if (!platform::Prefs::Save())
        platform::Log::Error("TimeWatchdog: the settings store could not be saved");
    return wiped;
}

void TimeWatchdogScript::Start()
{
    if (IsRegisteredInstance())
        mCors->StartCoroutine(
            CoroutineBody::Bind(platform::Ref<TimeWatchdogScript>(this), &TimeWatchdogScript::MainCoR));
}

void TimeWatchdogScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void TimeWatchdogScript::OnDestroy()
{
    BaseSingletonScript::OnDestroy();
    mCors->Dispose();
}

CorRunner TimeWatchdogScript::MainCoR()
{
    for (;;) {
        CheckAndStore();
        co_yield std::make_shared<YIWaitForSecondsRealTime>(mcCheckInterval);
    }
}

} // namespace kwo
