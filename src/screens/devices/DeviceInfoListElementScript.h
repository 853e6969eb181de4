// One row of the device list: a tap opens the code screen for its device.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "screens/devices/AListElementScript.h"

namespace kwo {

class DeviceInfoListElementScript
    : public platform::Behaviour<DeviceInfoListElementScript, AListElementScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::GameObject> CodeInfoPage;

    DeviceInfoListElementScript() = default;

    void OnDeviceButton() override;
    KWO_SCENE_FIELDS(DeviceInfoListElementScript, AListElementScript, CodeInfoPage)
};

} // namespace kwo
