/*
 * Lets the user pick devices and hands their export to the QR display. The page switcher reports
 * each showing to OnPageActive, which builds the rows; they then report every toggle to
 * OnRowSelectionChanged. The count kept there decides which button shows, while sending reads the
 * selection from the rows themselves.
 */
#include "screens/devices/SendDeviceListPageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/ScrollRect.h"
#include "screens/devices/DeviceRows.h"
#include "screens/devices/QRCodeSendDataPageScript.h"
#include "screens/devices/SendDeviceListElementScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "transfer/QRCodeDataTransfer.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

void SendDeviceListPageScript::RegisterMessages(platform::MessageTable<SendDeviceListPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &SendDeviceListPageScript::OnPageSwitchAwake);
}

void SendDeviceListPageScript::Awake()
{
    if (ScrollViewObj)
        ScrollViewObj->SetVerticalNormalizedPosition(1.f);
    const Ref<SendDeviceListPageScript> self(this);
    // A button left unset in the scene is skipped. The connections stay in mConnections until
    // OnDestroy clears them.
    const auto bind = [&](const ButtonRef& button, void (SendDeviceListPageScript::*handler)()) {
        if (button)
            mConnections.push_back(platform::ConnectTo(button->OnClick(), self, handler));
    };
    bind(SendButton, &SendDeviceListPageScript::OnSendDataButton);
    bind(SelectAllButton, &SendDeviceListPageScript::OnSelectAllButton);
    bind(BackButton, &SendDeviceListPageScript::OnBackButton);
    if (TooLargeHint)
        TooLargeHint->SetActive(false);
    ShowButtons();
}

void SendDeviceListPageScript::OnDestroy()
{
    mConnections.clear();
}

void SendDeviceListPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &SendDeviceListPageScript::OnPageActive);
}

void SendDeviceListPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    // Rows that exist are kept together with their selection and count. With no devices the list
    // stays empty, so the next showing tries to build it again.
    if (!mDeviceElementList.empty())
        return;
    mSelectedCount = 0;
    RebuildDeviceRows(mDeviceElementList, SendDeviceListElement, ContentContainer);
    if (ScrollViewObj)
        ScrollViewObj->SetVerticalScrollbarVisibility(
            platform::ScrollbarVisibility::AutoHideAndExpandViewport);
    ShowButtons();
}

void SendDeviceListPageScript::Update()
{
    // The buttons follow the selection count, which the rows keep up to
    // date; nothing else changes from frame to frame.
    ShowButtons();
    // One pass is enough after a change, so the update rests until OnRowSelectionChanged wakes it.
    // Selecting five rows at once raises the count five times but moves the buttons once.
    SetPassResting(platform::kPassUpdate, true);
}

// Must be called once per real change: a row that reported the same selection twice would leave
// the count too high, and the send button would stay with nothing selected.
void SendDeviceListPageScript::OnRowSelectionChanged(bool selectedFlag)
{
    mSelectedCount += selectedFlag ? 1 : -1;
    if (TooLargeHint)
        TooLargeHint->SetActive(false);
    SetPassResting(platform::kPassUpdate, false);
}

void SendDeviceListPageScript::ShowButtons()
{
    // With two rows selected this is true: a hidden send button is shown and a visible select-all
    // button hidden. A button already in the right state is left alone.
    const bool any = mSelectedCount > 0;
    if (SendButton && SendButton->GetGameObject().ActiveSelf() != any)
        SendButton->GetGameObject().SetActive(any);
    if (SelectAllButton && SelectAllButton->GetGameObject().ActiveSelf() == any)
        SelectAllButton->GetGameObject().SetActive(!any);
}

void SendDeviceListPageScript::OnSelectAllButton()
{
    for (const auto& row : mDeviceElementList)
        if (row)
            row->SetSelected(true);
}

void SendDeviceListPageScript::OnSendDataButton()
{
    std::vector<std::string> ids;
    for (const auto& row : mDeviceElementList)
        if (row && row->Selected())
            ids.push_back(row->DeviceId());
    auto* devices = DeviceListManagerScript::Instance();
    auto* pss = PageSwitchScript::MainSwitcher();
    if (!devices || !pss || !QRCodeSendDataPage)
        return;
    std::string json = devices->ExportDeviceListToJson(ids);
    // The count field of a chunk has three digits: a longer transfer could
    // never be received, so it is not shown at all.
    if (QRCodeDataTransfer::GetPreparedSendData(json).size() > QRCodeDataTransfer::mcMaxPieceCount) {
        if (TooLargeHint)
            TooLargeHint->SetActive(true);
        return;
    }
    // The page is made ahead of the switch so that its display has the text before the switch to
    // it begins.
    const Ref<platform::GameObject> page = pss->InstantiatePage(QRCodeSendDataPage);
    if (auto* display = page ? page->GetComponent<QRCodeSendDataPageScript>() : nullptr)
        display->Init(std::move(json));
    pss->Switch(QRCodeSendDataPage);
}

void SendDeviceListPageScript::OnBackButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

} // namespace kwo
