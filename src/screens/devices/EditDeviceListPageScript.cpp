#include "screens/devices/EditDeviceListPageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/ScrollRect.h"
#include "screens/devices/DeviceRows.h"
#include "screens/devices/EditDeviceListElementScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

void EditDeviceListPageScript::RegisterMessages(platform::MessageTable<EditDeviceListPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &EditDeviceListPageScript::OnPageSwitchAwake);
}

void EditDeviceListPageScript::Awake()
{
    if (ScrollViewObj)
        ScrollViewObj->SetVerticalNormalizedPosition(1.f);
    const Ref<EditDeviceListPageScript> self(this);
    if (NewDeviceButton)
        mNewDeviceConnection = platform::ConnectTo(
            NewDeviceButton->OnClick(), self, &EditDeviceListPageScript::OnNewDeviceButton);
    if (BackButton)
        mBackConnection
            = platform::ConnectTo(BackButton->OnClick(), self, &EditDeviceListPageScript::OnBackButton);
}

void EditDeviceListPageScript::OnDestroy()
{
    mNewDeviceConnection.Disconnect();
    mBackConnection.Disconnect();
}

void EditDeviceListPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &EditDeviceListPageScript::OnPageActive);
}

void EditDeviceListPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    // The position has to be taken while the old rows still stand, and put back only after the new
    // ones give the content its height.
    const float position = device_rows::ScrollPosition(ScrollViewObj);
    RebuildDeviceRows(mDeviceElementList, EditDeviceListElement, ContentContainer);
    device_rows::RestoreScroll(ScrollViewObj, position);
    // Asks the rows just made, not the managed list, so this must follow the rebuild; the hint
    // also shows when a missing template or container left the page without rows.
    if (EmptyHint)
        EmptyHint->SetActive(mDeviceElementList.empty());
}

void EditDeviceListPageScript::OnNewDeviceButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher(); pss && QRCodeScannerPage)
        pss->Switch(QRCodeScannerPage);
}

void EditDeviceListPageScript::OnBackButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

} // namespace kwo
