// The id, name and place-number fields of the pages that show one device
// for editing (the editor, the new-device page): filling them from the
// device, and taking the typed name and place number back. The id is shown
// only and never taken back; the device's setters trim and encrypt.
#pragma once

#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "store/Forward.h"

namespace kwo::device_fields {

// Writes the three fields (any may be absent) and redraws them at once.
void Show(const Device& device, const platform::Ref<platform::InputField>& id,
    const platform::Ref<platform::InputField>& name, const platform::Ref<platform::InputField>& placeNr);
void Take(Device& device, const platform::Ref<platform::InputField>& name,
    const platform::Ref<platform::InputField>& placeNr);

} // namespace kwo::device_fields
