/*
 * Edits one device through input fields and writes it back on apply. The row that opens the page
 * calls Init, which stores the shared record and fills the fields; the record then stays untouched
 * until OnApplyButton removes it or takes the typed text and reports the update to the list
 * manager.
 */
#include "screens/devices/EditDevicePageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "screens/devices/DeviceFields.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "store/Device.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

void EditDevicePageScript::Awake()
{
    const Ref<EditDevicePageScript> self(this);
    if (ApplyButton)
        mApplyConnection
            = platform::ConnectTo(ApplyButton->OnClick(), self, &EditDevicePageScript::OnApplyButton);
    if (CancelButton)
        mCancelConnection
            = platform::ConnectTo(CancelButton->OnClick(), self, &EditDevicePageScript::OnCancelButton);
}

void EditDevicePageScript::OnDestroy()
{
    mApplyConnection.Disconnect();
    mCancelConnection.Disconnect();
}

// The header is set here because this page registers no activation callback; Init runs after the
// switcher has made the clone.
void EditDevicePageScript::Init(const std::shared_ptr<Device>& device)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    mDevice = device;
    DeviceToText();
}

void EditDevicePageScript::DeviceToText()
{
    if (mDevice)
        device_fields::Show(*mDevice, DeviceId, DeviceName, PlaceNr);
}

void EditDevicePageScript::TextToDevice()
{
    if (mDevice)
        device_fields::Take(*mDevice, DeviceName, PlaceNr);
}

void EditDevicePageScript::OnApplyButton()
{
    if (auto* devices = DeviceListManagerScript::Instance(); devices && mDevice) {
        // An absent toggle counts as off, so apply then saves.
        if (DeleteDeviceButton && DeleteDeviceButton->IsOn()) {
            devices->RemoveDevice(mDevice);
        } else {
            // The typed text must be in the record before UpdateDevice is handed it.
            TextToDevice();
            // The record is the list's own: adding it again would leave it
            // where its old place number sorted.
            devices->UpdateDevice(mDevice);
        }
    }
    // The page closes even when there was no device or manager to store to.
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void EditDevicePageScript::OnCancelButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

} // namespace kwo
