#include "screens/devices/CodeInfoPageScript.h"

#include "i18n/InternationalizationScript.h"

#include "platform/base/Clock.h"
#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "session/MainScript.h"
#include "store/Device.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"
#include "ui/Theme.h"

#include <algorithm>

namespace kwo {

using platform::Ref;

namespace {

constexpr int64_t kTicksPerMinute = 60 * platform::kTicksPerSecond;

int64_t MinuteOf(int64_t utcTicks)
{
    return utcTicks / kTicksPerMinute;
}

// Translates the text and also activates the label, so a hint that was inactive in the scene
// appears with its first text.
void ShowText(const Ref<platform::Text>& label, const std::string& text)
{
    if (!label)
        return;
    label->SetText(InternationalizationScript::TranslateLiteral(text));
    label->GetGameObject().SetActive(true);
}

void SetHeader(const std::string& text)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(text);
}

} // namespace

void CodeInfoPageScript::RegisterMessages(platform::MessageTable<CodeInfoPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &CodeInfoPageScript::OnPageSwitchAwake);
}

void CodeInfoPageScript::Awake()
{
    if (!BackButton)
        return;
    const Ref<CodeInfoPageScript> self(this);
    mBackConnection = platform::ConnectTo(BackButton->OnClick(), self, &CodeInfoPageScript::OnBackButton);
}

void CodeInfoPageScript::OnDestroy()
{
    mBackConnection.Disconnect();
}

void CodeInfoPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &CodeInfoPageScript::OnPageActive);
}

void CodeInfoPageScript::OnPageActive(PageSwitchScript&)
{
    SetHeader(mcPageHeader);
}

void CodeInfoPageScript::Init(const std::shared_ptr<Device>& device)
{
    // Set here as well as in OnPageActive, so the header is right whichever of the two runs last.
    SetHeader(mcPageHeader);
    mDevice = device;
    if (DeviceName)
        DeviceName->SetText(device ? device->DeviceName() : std::string());
    if (PlaceNr)
        PlaceNr->SetText(device ? device->PlaceNr() : std::string());
    // The code belongs to the minute it was computed in. Should that minute
    // end while it is computed, the code is taken once more, so the shown
    // validity is never a whole minute too long.
    int64_t minute = MinuteOf(platform::Time::UtcNowTicks());
    std::string code = device ? device->GetCode() : std::string();
    // Example: the minute is read at 10:15:59.9 and the code is ready at 10:16:00.1, so both are
    // taken again for 10:16. The minute is read before the code each time, so if yet another
    // minute began in between, the countdown would end too early rather than too late.
    if (!code.empty() && MinuteOf(platform::Time::UtcNowTicks()) != minute) {
        minute = MinuteOf(platform::Time::UtcNowTicks());
        code = device->GetCode();
    }
    if (Code) {
        Code->SetText(
            code.empty() ? InternationalizationScript::TranslateLiteral(mcCodeError) : mcCodePrefix + code);
        Code->SetColor(theme::kPrimary);
    }
    // No countdown value is -1, so the next ShowValidity writes the hint even if an earlier code
    // had stopped at the same number of seconds.
    mShownSeconds = -1;
    // Without a code there is no minute to count down; clearing it keeps ShowValidity from
    // overwriting the error hint.
    if (code.empty()) {
        mCodeMinute.reset();
        ShowText(CodeHint, mcNoUsableKey);
        if (CodeHint)
            CodeHint->SetColor(theme::kError);
        return;
    }
    mCodeMinute = minute;
    // Undoes the error colour that a missing or expired code leaves on the hint.
    if (CodeHint)
        CodeHint->SetColor(theme::kTextSecondary);
    // Update may be resting after an earlier code expired or failed, and the countdown would then
    // stand still.
    SetPassResting(platform::kPassUpdate, false);
    ShowValidity();
}

std::string CodeInfoPageScript::ValidityText(int seconds)
{
    return InternationalizationScript::FormatGlobalText(
        "CodeValidFor", "noch {0} s gültig", {std::to_string(seconds)});
}

void CodeInfoPageScript::Update()
{
    // Runs before the test below, so the frame that reaches zero still writes the expired text
    // before Update goes to rest.
    ShowValidity();
    // Nothing changes any more once the code has expired, or when there is none.
    if (!mCodeMinute || mShownSeconds == 0)
        SetPassResting(platform::kPassUpdate, true);
}

void CodeInfoPageScript::ShowValidity()
{
    if (!mCodeMinute)
        return;
    // The code ends where the next minute starts. With 41.3 s left, adding a second less one tick
    // and dividing gives 42; exactly 41 s stays 41. The cap of 60 holds if the clock is set back,
    // and a time past the end gives 0.
    const int64_t left = (*mCodeMinute + 1) * kTicksPerMinute - platform::Time::UtcNowTicks();
    // Whole seconds, rounded up: the last second still shows "noch 1 s".
    const int seconds = left <= 0 ? 0
                                  : static_cast<int>(std::min<int64_t>(60,
                                      (left + platform::kTicksPerSecond - 1) / platform::kTicksPerSecond));
    // Several frames fall into each second; only the first of them writes the label.
    if (seconds == mShownSeconds)
        return;
    mShownSeconds = seconds;
    if (seconds > 0) {
        ShowText(CodeHint, ValidityText(seconds));
        return;
    }
    // The machine shows another code by now; this one must not be typed in.
    ShowText(CodeHint, mcExpired);
    if (CodeHint)
        CodeHint->SetColor(theme::kError);
    // Greys the expired code while the hint turns to the error colour; Init sets both colours anew
    // for the next code.
    if (Code)
        Code->SetColor(theme::kTextSecondary);
}

void CodeInfoPageScript::OnBackButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

} // namespace kwo
