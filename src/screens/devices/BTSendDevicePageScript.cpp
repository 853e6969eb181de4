#include "screens/devices/BTSendDevicePageScript.h"

#include "i18n/InternationalizationScript.h"
#include "platform/base/Clock.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/devices/BTSendDeviceListElementScript.h"
#include "screens/devices/DeviceRows.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "store/Device.h"
#include "tasks/YIStartCoroutine.h"
#include "tasks/YIWaitForSecondsRealTime.h"
#include "transfer/BTDeviceDataSender.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

namespace {

void Show(const Ref<platform::GameObject>& go, bool show)
{
    // Touches the object only on a real change, since Update calls this on every frame.
    if (go && go->ActiveSelf() != show)
        go->SetActive(show);
}

void Show(const Ref<platform::Button>& button, bool show)
{
    if (button)
        Show(Ref<platform::GameObject>(&button->GetGameObject()), show);
}

} // namespace

BTSendDevicePageScript::BTSendDevicePageScript() = default;

void BTSendDevicePageScript::RegisterMessages(platform::MessageTable<BTSendDevicePageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &BTSendDevicePageScript::OnPageSwitchAwake);
}

void BTSendDevicePageScript::Awake()
{
    if (ScrollViewObj)
        ScrollViewObj->SetVerticalNormalizedPosition(1.f);
    Show(SendingDialog, false);
    Show(ErrorDialog, false);
    const Ref<BTSendDevicePageScript> self(this);
    // Connects a button if the scene has one and keeps the connection, so OnDestroy can drop them
    // all by clearing the list.
    const auto bind = [&](const ButtonRef& button, void (BTSendDevicePageScript::*handler)()) {
        if (button)
            mConnections.push_back(platform::ConnectTo(button->OnClick(), self, handler));
    };
    bind(SendButton, &BTSendDevicePageScript::OnSendDataButton);
    bind(BackButton, &BTSendDevicePageScript::OnBackButton);
    bind(CancelSendingButton, &BTSendDevicePageScript::OnCancelSendingButton);
    bind(OkErrorDlgButton, &BTSendDevicePageScript::OnOkErrorDlgButton);
}

void BTSendDevicePageScript::OnDestroy()
{
    mConnections.clear();
    // The send task goes with the scheduler; releasing the sender with it
    // lets the task's clean-up shut the stack down.
    mCors->Dispose();
    mSender.reset();
}

void BTSendDevicePageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &BTSendDevicePageScript::OnPageActive);
}

void BTSendDevicePageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    // The page can become active more than once; rows that exist are kept, with their selection
    // and sent marks.
    if (!mDeviceElementList.empty())
        return;
    RebuildDeviceRows(mDeviceElementList, BTSendDeviceListElement, ContentContainer);
    if (ScrollViewObj)
        ScrollViewObj->SetVerticalScrollbarVisibility(
            platform::ScrollbarVisibility::AutoHideAndExpandViewport);
}

void BTSendDevicePageScript::Update()
{
    // The buttons are set before the coroutines advance, so a change SendCoR makes to the flag in
    // the scheduler update below reaches them on the next frame.
    if (mSendingFlag) {
        Show(SendButton, false);
        Show(BackButton, false);
    } else {
        const auto& selected = BTSendDeviceListElementScript::msCurSelectedElement.Value();
        Show(SendButton, selected && selected->Selected());
        Show(BackButton, true);
    }
    mCors->Update(UpdateType::NORMAL);
}

void BTSendDevicePageScript::OnSendDataButton()
{
    mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<BTSendDevicePageScript>(this), &BTSendDevicePageScript::SendCoR));
}

void BTSendDevicePageScript::OnBackButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void BTSendDevicePageScript::SetRowsInteractable(bool interactableFlag)
{
    for (const auto& row : mDeviceElementList)
        if (row)
            row->SetInteractable(interactableFlag);
}

CorRunner BTSendDevicePageScript::SendCoR()
{
    mSendingFlag = true;
    mCancelSendingFlag = false;
    mOkErrorDlgButtonFlag = false;
    Show(SendingDialog, true);
    SetRowsInteractable(false);

    Ref<BTSendDeviceListElementScript> sentRow;
    int64_t sentTicks = 0;
    do {
        Ref<BTSendDeviceListElementScript> selectedRow;
        for (const auto& row : mDeviceElementList)
            if (row && row->Selected()) {
                selectedRow = row;
                break;
            }
        if (!selectedRow)
            break;
        const std::string deviceId = selectedRow->DeviceId();
        std::shared_ptr<Device> device;
        if (auto* devices = DeviceListManagerScript::Instance())
            for (const auto& d : devices->GetDeviceList())
                if (d && d->DeviceId() == deviceId) {
                    device = d;
                    break;
                }
        if (!device)
            break;

        mSender = std::make_shared<BTDeviceDataSender>(mCors.Ptr());
        mSender->Send(*device);
        co_yield std::make_shared<YIWaitForSecondsRealTime>(0.5f);
        while (mSender->IsSending() && !mCancelSendingFlag)
            co_yield nullptr;
        if (mCancelSendingFlag)
            co_yield std::make_shared<YIStartCoroutine>(
                CoroutineBody::Bind(
                    std::weak_ptr<BTDeviceDataSender>(mSender), &BTDeviceDataSender::CancelCoR),
                true);

        if (mSender->IsSendingSuccessful()) {
            sentRow = selectedRow;
            sentTicks = mSender->ConfirmedTicks().value_or(platform::Clock::Get().UtcNowTicks());
        } else if (!mSender->ErrorMsg().empty()) {
            Show(SendingDialog, false);
            if (ErrorDialogText)
                ErrorDialogText->SetText(InternationalizationScript::TranslateLiteral(mSender->ErrorMsg()));
            Show(ErrorDialog, true);
            while (!mOkErrorDlgButtonFlag)
                co_yield nullptr;
        }
    } while (false);

    SetRowsInteractable(true);
    if (sentRow) {
        sentRow->SetInteractable(false);
        sentRow->SetSelected(false);
        sentRow->MarkSent(sentTicks);
    }
    Show(SendingDialog, false);
    Show(ErrorDialog, false);
    mSendingFlag = false;
}

} // namespace kwo
