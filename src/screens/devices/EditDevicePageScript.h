// The device editor ("Bearbeiten"), opened from a row of the editing list:
// the device id (shown only), the name and the place number, which the
// user may change, and a delete toggle. Apply deletes the device when the
// toggle is on (whatever was typed), else stores the typed name and place
// number; cancel leaves the device as it was, since the fields only reach
// the device on apply. Both go back to the editing list and destroy this
// page.
//
// The page edits the very record of the device list, not a copy.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "store/Forward.h"
#include "ui/Forward.h"

#include <memory>
#include <string>

namespace kwo {

class EditDevicePageScript : public platform::Behaviour<EditDevicePageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> DeviceId;
    platform::Ref<platform::InputField> DeviceName;
    platform::Ref<platform::InputField> PlaceNr;
    platform::Ref<platform::Toggle> DeleteDeviceButton;
    platform::Ref<platform::Button> ApplyButton;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcPageHeader = "Bearbeiten";

    EditDevicePageScript() = default;

    void Init(const std::shared_ptr<Device>& device);
    void DeviceToText();
    void TextToDevice();
    void OnApplyButton();
    void OnCancelButton();

    const std::shared_ptr<Device>& GetDevice() const { return mDevice; }

    void Awake() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(EditDevicePageScript, platform::Component, DeviceId, DeviceName, PlaceNr,
        DeleteDeviceButton, ApplyButton, CancelButton)

private:
    std::shared_ptr<Device> mDevice;
    platform::Connection mApplyConnection;
    platform::Connection mCancelConnection;
};

} // namespace kwo
