#include "screens/devices/NewDevicePageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "screens/devices/DeviceFields.h"
#include "screens/devices/QRCodeScannerPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "store/Device.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

NewDevicePageScript::NewDevicePageScript() = default;

void NewDevicePageScript::RegisterMessages(platform::MessageTable<NewDevicePageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &NewDevicePageScript::OnPageSwitchAwake);
}

void NewDevicePageScript::Awake()
{
    const Ref<NewDevicePageScript> self(this);
    if (ApplyButton)
        mApplyConnection
            = platform::ConnectTo(ApplyButton->OnClick(), self, &NewDevicePageScript::OnApplyButton);
    if (CancelButton)
        mCancelConnection
            = platform::ConnectTo(CancelButton->OnClick(), self, &NewDevicePageScript::OnCancelButton);
    // Disabled from the first drawn frame until a device is taken over.
    if (ApplyButton)
        ApplyButton->SetInteractable(false);
}

void NewDevicePageScript::Start()
{
    mCors->StartCoroutine(CoroutineBody::Bind(Ref<NewDevicePageScript>(this), &NewDevicePageScript::MainCoR));
}

void NewDevicePageScript::Update()
{
    // The coroutine advances only through this call, so apply stays disabled if updates stop
    // before a device is taken over.
    mCors->Update(UpdateType::NORMAL);
}

void NewDevicePageScript::OnDestroy()
{
    mApplyConnection.Disconnect();
    mCancelConnection.Disconnect();
    mCors->Dispose();
}

void NewDevicePageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &NewDevicePageScript::OnPageActive);
}

void NewDevicePageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
}

void NewDevicePageScript::DeviceToText()
{
    if (mNewDevice)
        device_fields::Show(*mNewDevice, DeviceId, DeviceName, PlaceNr);
}

void NewDevicePageScript::TextToDevice()
{
    if (mNewDevice)
        device_fields::Take(*mNewDevice, DeviceName, PlaceNr);
}

void NewDevicePageScript::OnApplyButton()
{
    // The button is disabled without a device; a click that came anyway
    // (Enter on a focused button) stores nothing.
    if (mNewDevice) {
        // The fields come first, so the list manager receives the corrected name and place number
        // and not the scanned ones.
        TextToDevice();
        if (auto* devices = DeviceListManagerScript::Instance())
            devices->AddDevice(mNewDevice);
    }
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void NewDevicePageScript::OnCancelButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

// Loops for as long as the scheduler runs it and has no end of its own; disposing the scheduler
// stops it. A device that arrives later replaces the one held and refills the fields.
CorRunner NewDevicePageScript::MainCoR()
{
    for (;;) {
        if (auto device = QRCodeScannerPageScript::NewDevice()) {
            mNewDevice = std::move(device);
            // Emptied at once, or the next pass would take the same device again and DeviceToText
            // would overwrite what the user is typing.
            QRCodeScannerPageScript::SetNewDevice(nullptr);
            DeviceToText();
        }
        if (ApplyButton)
            ApplyButton->SetInteractable(mNewDevice != nullptr);
        // Hands control back until a later update; without it the loop would never return.
        co_yield nullptr;
    }
}

} // namespace kwo
