/*
 * Carries a device's texts into input fields and back. Show passes each text to Write, which wipes
 * its copy once the field has it; Take leaves the device's value alone where a field is absent.
 */
#include "screens/devices/DeviceFields.h"

#include "platform/base/Secret.h"
#include "platform/ui/InputField.h"
#include "store/Device.h"

#include <string>

namespace kwo::device_fields {

namespace {
void Write(const platform::Ref<platform::InputField>& field, std::string text)
{
    if (!field)
        return;
    // Without notify, so filling the field doesn't run its change listeners as typing would.
    field->SetTextWithoutNotify(text);
    field->ForceLabelUpdate();
    platform::Wipe(text);
}
} // namespace

void Show(const Device& device, const platform::Ref<platform::InputField>& id,
    const platform::Ref<platform::InputField>& name, const platform::Ref<platform::InputField>& placeNr)
{
    Write(id, device.DeviceId());
    Write(name, device.DeviceName());
    Write(placeNr, device.PlaceNr());
}

void Take(Device& device, const platform::Ref<platform::InputField>& name,
    const platform::Ref<platform::InputField>& placeNr)
{
    if (name)
        device.SetDeviceName(name->GetText());
    if (placeNr)
        device.SetPlaceNr(placeNr->GetText());
}

} // namespace kwo::device_fields
