// One selectable row of the send list: a tap toggles it, and a selected row
// shows SelectedColor in place of the button's own colours (pressed at 90 %
// of it, opacity included), so the selection is seen at a glance. The
// button's colours as they were at creation are kept to go back to.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "platform/ui/ColorBlock.h"
#include "screens/devices/AListElementScript.h"

#include <string>

namespace kwo {

class SendDeviceListElementScript
    : public platform::Behaviour<SendDeviceListElementScript, AListElementScript> {
public:
    // ---- set in the scene ----
    // The button whose colours show the selection (the row's own button).
    platform::Ref<platform::Button> ButtonObj;
    platform::Color SelectedColor = platform::Color::White();

    SendDeviceListElementScript() = default;

    void OnDeviceButton() override;
    bool Selected() const { return mSelectedFlag; }
    void SetSelected(bool selectedFlag);
    // The row's device's id (decrypted); "" once the device is gone.
    std::string DeviceId() const;

    void Awake() override;
    KWO_SCENE_FIELDS(SendDeviceListElementScript, AListElementScript, ButtonObj, SelectedColor)

private:
    bool mSelectedFlag = false;
    platform::ColorBlock mMemColorBlock;
};

} // namespace kwo
