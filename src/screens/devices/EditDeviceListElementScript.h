// One row of the editing list: a tap opens the editor for its device.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "screens/devices/AListElementScript.h"

namespace kwo {

class EditDeviceListElementScript
    : public platform::Behaviour<EditDeviceListElementScript, AListElementScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::GameObject> EditDevicePage;

    EditDeviceListElementScript() = default;

    void OnDeviceButton() override;
    KWO_SCENE_FIELDS(EditDeviceListElementScript, AListElementScript, EditDevicePage)
};

} // namespace kwo
