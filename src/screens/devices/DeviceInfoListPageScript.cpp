#include "screens/devices/DeviceInfoListPageScript.h"

#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/ScrollRect.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceRows.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "ui/ContentSizeScript.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

void DeviceInfoListPageScript::RegisterMessages(platform::MessageTable<DeviceInfoListPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &DeviceInfoListPageScript::OnPageSwitchAwake);
}

void DeviceInfoListPageScript::Awake()
{
    // Position 1 is also what ScrollPosition reports without a scroll view; later activations keep
    // whatever position they find.
    if (ScrollViewObj)
        ScrollViewObj->SetVerticalNormalizedPosition(1.f);
    const Ref<DeviceInfoListPageScript> self(this);
    if (SettingsButton)
        mSettingsConnection = platform::ConnectTo(
            SettingsButton->OnClick(), self, &DeviceInfoListPageScript::OnSettingsButton);
    if (LogoutButton)
        mLogoutConnection
            = platform::ConnectTo(LogoutButton->OnClick(), self, &DeviceInfoListPageScript::OnLogoutButton);
}

void DeviceInfoListPageScript::OnDestroy()
{
    mSettingsConnection.Disconnect();
    mLogoutConnection.Disconnect();
}

void DeviceInfoListPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &DeviceInfoListPageScript::OnPageActive);
}

void DeviceInfoListPageScript::OnPageActive(PageSwitchScript&)
{
    // The settings pages keep the screen awake; the list gives it back.
    platform::Screen::SetSleepTimeout(platform::SleepTimeout::SystemSetting);
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    // A panel left open when the page was last used would otherwise still cover the list.
    if (AdminPasswordPanel)
        AdminPasswordPanel->SetActive(false);
    // The rows follow in the next frame: the page often becomes active in
    // the frame of a login's key derivation, which must not also pay for
    // thousands of rows.
    mRebuildPendingFlag = true;
    // The pass rests after each Update, so the flag alone would not be seen and the old rows would
    // stay.
    SetPassResting(platform::kPassUpdate, false);
    // Known before the rows are: the list itself says whether it is empty.
    if (EmptyHint) {
        auto* devices = DeviceListManagerScript::Instance();
        // A missing manager counts as an empty list, which matches the rebuild: it makes no rows
        // then either.
        EmptyHint->SetActive(!devices || devices->GetDeviceList().empty());
    }
}

void DeviceInfoListPageScript::Update()
{
    if (mRebuildPendingFlag) {
        mRebuildPendingFlag = false;
        RebuildRows();
    }
    SetPassResting(platform::kPassUpdate, true);
}

void DeviceInfoListPageScript::RebuildRows()
{
    // Read before the rebuild, because destroying and making rows changes the content height that
    // the normalized position is measured against.
    const float position = device_rows::ScrollPosition(ScrollViewObj);
    RebuildDeviceRows(mDeviceElementList, DeviceInfoListElement, ContentContainer);
    device_rows::RestoreScroll(ScrollViewObj, position);
}

void DeviceInfoListPageScript::OnSettingsButton()
{
    if (AdminPasswordPanel)
        AdminPasswordPanel->SetActive(true);
}

void DeviceInfoListPageScript::OnLogoutButton()
{
    if (auto* main = MainScript::Instance())
        main->UserLogout();
}

} // namespace kwo
