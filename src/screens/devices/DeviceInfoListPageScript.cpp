#include "screens/devices/DeviceInfoListPageScript.h"

#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/ScrollRect.h"
#include "screens/devices/DeviceInfoListElementScript.h"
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
    if (!pss)
        return;
    pss->AddActivatePageCallback(Ref<platform::GameObject>(&GetGameObject()),
        OnPageSwitchCallback::Bind(
            Ref<DeviceInfoListPageScript>(this), &DeviceInfoListPageScript::OnPageActive));
}

void DeviceInfoListPageScript::OnPageActive(PageSwitchScript&)
{
    // The settings pages keep the screen awake; the list gives it back.
    platform::Screen::SetSleepTimeout(platform::SleepTimeout::SystemSetting);
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    if (AdminPasswordPanel)
        AdminPasswordPanel->SetActive(false);
    // The rows follow in the next frame: the page often becomes active in
    // the frame of a login's key derivation, which must not also pay for
    // thousands of rows.
    mRebuildPendingFlag = true;
    SetPassResting(platform::kPassUpdate, false);
    // Known before the rows are: the list itself says whether it is empty.
    if (EmptyHint) {
        auto* devices = DeviceListManagerScript::Instance();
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
    const float position = ScrollViewObj ? ScrollViewObj->VerticalNormalizedPosition() : 1.f;

    // At once, not at the end of the frame: the content size is measured
    // below and must not count the old rows. Last row first, so each one
    // leaves the end of the content's child list.
    for (auto it = mDeviceElementList.rbegin(); it != mDeviceElementList.rend(); ++it)
        if (*it)
            platform::DestroyImmediate(Ref<platform::GameObject>(&(*it)->GetGameObject()));
    mDeviceElementList.clear();

    // The content is switched off while the rows are made and on again
    // after, which wakes and enables every row in one walk (and restarts
    // the content's sizing); rows switched on one by one under an active
    // content would each be enabled once more by that switch.
    if (ContentContainer)
        ContentContainer->SetActive(false);
    auto* devices = DeviceListManagerScript::Instance();
    if (devices && ContentContainer && DeviceInfoListElement) {
        mDeviceElementList.reserve(devices->GetDeviceList().size());
        for (const auto& device : devices->GetDeviceList()) {
            const Ref<platform::GameObject> rowObj
                = platform::Instantiate(DeviceInfoListElement, ContentContainer);
            if (!rowObj)
                continue;
            rowObj->SetActive(true);
            auto* row = rowObj->GetComponent<DeviceInfoListElementScript>();
            if (!row) {
                platform::DestroyImmediate(rowObj);
                continue;
            }
            row->Init(device);
            mDeviceElementList.emplace_back(row);
        }
    }

    if (ContentContainer)
        ContentContainer->SetActive(true);
    ContentSizeScript::Refresh();

    if (ScrollViewObj) {
        ScrollViewObj->SetVerticalNormalizedPosition(position);
        ScrollViewObj->SetVerticalScrollbarVisibility(
            platform::ScrollbarVisibility::AutoHideAndExpandViewport);
    }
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
