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
    DeviceInfoListElementScript(const DeviceInfoListElementScript& other) = default;

    void OnDeviceButton() override;
    void VisitRefs(platform::RefVisitor& v) override;
};

} // namespace kwo
