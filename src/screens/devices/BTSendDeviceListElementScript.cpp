/*
 * Makes a device row selectable and, once its device was sent, shows the time of sending with the
 * device's code. Only one row is selected at a time: the rows share msCurSelectedElement, and
 * SetSelected deselects the former row before storing the new one. MarkSent keeps the time, shows
 * the line and wakes Update, which rebuilds the text when the minute changes.
 */
#include "screens/devices/BTSendDeviceListElementScript.h"

#include "i18n/InternationalizationScript.h"
#include "platform/base/Clock.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/devices/SelectionColors.h"
#include "store/Device.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <cstdio>

namespace kwo {

namespace {

constexpr int64_t kTicksPerMinute = 60 * platform::kTicksPerSecond;

} // namespace

void BTSendDeviceListElementScript::Awake()
{
    AListElementScript::Awake();
    // Taken before any selection, so SetSelected has the button's original colors to work from.
    if (ButtonObj)
        mMemColorBlock = ButtonObj->Colors();
    if (SentInfo)
        SentInfo->GetGameObject().SetActive(false);
    // Only a sent row has a code to keep current; the others cost no frame.
    SetPassResting(platform::kPassUpdate, true);
}

void BTSendDeviceListElementScript::OnDeviceButton()
{
    SetSelected(!mSelectedFlag);
}

void BTSendDeviceListElementScript::SetSelected(bool selectedFlag)
{
    mSelectedFlag = selectedFlag;
    if (ButtonObj)
        ButtonObj->SetColors(
            SelectionColorBlock(mMemColorBlock, ButtonObj->Colors(), SelectedColor, selectedFlag, true));
    platform::Ref<BTSendDeviceListElementScript>& current = msCurSelectedElement;
    const platform::Ref<BTSendDeviceListElementScript> self(this);
    // With A selected and B tapped, the shared reference is emptied, A deselects itself and finds
    // no other row to deselect, and then B is stored. Deselecting a row also clears a different
    // selected row, so none is left selected.
    if (current && current != self) {
        // Taken first: deselecting it comes back here.
        auto* other = current.Get();
        current = {};
        other->SetSelected(false);
    }
    current = selectedFlag ? self : platform::Ref<BTSendDeviceListElementScript>();
}

bool BTSendDeviceListElementScript::Interactable() const
{
    return ButtonObj && ButtonObj->Interactable();
}

void BTSendDeviceListElementScript::SetInteractable(bool interactableFlag)
{
    if (ButtonObj)
        ButtonObj->SetInteractable(interactableFlag);
}

std::string BTSendDeviceListElementScript::DeviceId() const
{
    const auto device = GetDevice();
    return device ? device->DeviceId() : std::string();
}

void BTSendDeviceListElementScript::MarkSent(int64_t utcTicks)
{
    mSentTicks = utcTicks;
    mShownMinute = -1;
    ShowSentInfo();
    SetPassResting(platform::kPassUpdate, false);
}

void BTSendDeviceListElementScript::Update()
{
    // Whole minutes are compared: 119 s gives 1 and 120 s gives 2, so the text is rebuilt, and the
    // device read, once a minute instead of every frame.
    if (platform::Clock::Get().UtcNowTicks() / kTicksPerMinute != mShownMinute)
        ShowSentInfo();
}

std::string BTSendDeviceListElementScript::SentInfoText() const
{
    if (!mSentTicks)
        return "";
    const auto t = platform::ToUtcDateTime(*mSentTicks);
    char when[32];
    std::snprintf(when, sizeof when, "%02d:%02d UTC", t.hour, t.minute);
    const auto device = GetDevice();
    const std::string code = device ? device->GetCode() : std::string();
    // Sent at 9:05 with code 1234, the German text reads "gesendet 09:05 UTC · Code 1234"; if the
    // device is gone or its code is empty, it ends after "UTC".
    return InternationalizationScript::FormatGlobalText(
        "SentAt", "gesendet {0}", {std::string(when) + (code.empty() ? "" : " · Code " + code)});
}

void BTSendDeviceListElementScript::ShowSentInfo()
{
    // Noted before the label is tested, so a row without SentInfo is not tried again every frame.
    mShownMinute = platform::Clock::Get().UtcNowTicks() / kTicksPerMinute;
    if (!SentInfo)
        return;
    SentInfo->SetText(SentInfoText());
    // Only the first showing finds the line hidden, so the name is moved once and later calls just
    // change the text.
    if (!SentInfo->GetGameObject().ActiveSelf()) {
        SentInfo->GetGameObject().SetActive(true);
        // The name moves into the upper half, the line below it takes the lower.
        if (DeviceName)
            widgets::Stretch(*DeviceName->Rect(), theme::kMargin + theme::kPlaceColumnWidth + 16.f,
                theme::kRowHeight * 0.4f, theme::kMargin, 0.f);
    }
}

} // namespace kwo
