/*
 * Ties a list row's button and labels to its device. Init fills the labels and remembers the
 * device; a click reaches the derived row's OnDeviceButton, which can call SwitchTo to open a page
 * and receive its clone.
 */
#include "screens/devices/AListElementScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/Text.h"
#include "store/Device.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

void AListElementScript::Awake()
{
    // A derived row that overrides Awake must call this one, or its click stays unbound.
    if (!DeviceButton)
        return;
    const Ref<AListElementScript> self(this);
    mButtonConnection
        = platform::ConnectTo(DeviceButton->OnClick(), self, &AListElementScript::OnDeviceButton);
}

void AListElementScript::OnDestroy()
{
    mButtonConnection.Disconnect();
}

void AListElementScript::Init(const std::shared_ptr<Device>& device)
{
    mDevice = device;
    // A null device empties both labels.
    if (PlaceNr)
        PlaceNr->SetText(device ? device->PlaceNr() : std::string());
    if (DeviceName)
        DeviceName->SetText(device ? device->DeviceName() : std::string());
}

platform::GameObject* AListElementScript::SwitchTo(const Ref<platform::GameObject>& page) const
{
    PageSwitchScript* pss = PageSwitchScript::MainSwitcher();
    if (!pss || !page)
        return nullptr;
    pss->Switch(page);
    return pss->GetPageClone(page).Get();
}

} // namespace kwo
