// The base of every device row in the app's lists: two labels for the
// device's place number and name, the device the row stands for, and the
// row's button. Each kind of list derives its row from it and says in
// OnDeviceButton what a tap on the row does.
//
// The row does not own its device (the device list does): it holds it
// weakly, so a row left over from an older showing never keeps a removed
// device alive.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneFields.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "store/Forward.h"

#include <memory>

namespace kwo {

class AListElementScript : public platform::Component {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Text> DeviceName;
    platform::Ref<platform::Text> PlaceNr;
    // The row's button; its click calls OnDeviceButton.
    platform::Ref<platform::Button> DeviceButton;

    virtual void OnDeviceButton() = 0;

    // Shows the device (each read decrypts) and remembers it.
    void Init(const std::shared_ptr<Device>& device);
    std::shared_ptr<Device> GetDevice() const { return mDevice.lock(); }

    void Awake() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(AListElementScript, platform::Component, DeviceName, PlaceNr, DeviceButton, mDevice)

protected:
    AListElementScript() = default;

    // Switches the main switcher to page and returns its clone, or null
    // when there is no switcher, no page or no clone. Switch makes the clone
    // before it returns, so the row can hand it its device before the page
    // slides in.
    platform::GameObject* SwitchTo(const platform::Ref<platform::GameObject>& page) const;

    std::weak_ptr<Device> mDevice;

private:
    platform::Connection mButtonConnection;
};

} // namespace kwo
