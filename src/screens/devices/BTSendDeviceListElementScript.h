// One row of the PIN-display page: a tap selects it, and at most one row of
// the app is selected at a time (selecting one deselects the one before).
// A selected row shows SelectedColor (see SelectionColorBlock). After a
// confirmed write the page marks the row as sent: it then also shows the
// time of the write and the code the display shows now, refreshed each
// minute, so the technician can compare it with the display at a glance.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "platform/ui/ColorBlock.h"
#include "screens/devices/AListElementScript.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwo {

class BTSendDeviceListElementScript
    : public platform::Behaviour<BTSendDeviceListElementScript, AListElementScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Button> ButtonObj;
    platform::Color SelectedColor = platform::Color::White();
    // "gesendet HH:MM UTC · Code NNNN" once the row was sent; hidden before.
    platform::Ref<platform::Text> SentInfo;

    // The selected row of the current app, or none (a destroyed row is none).
    static inline platform::PerApp<platform::Ref<BTSendDeviceListElementScript>> msCurSelectedElement;

    BTSendDeviceListElementScript() = default;

    void OnDeviceButton() override;
    bool Selected() const { return mSelectedFlag; }
    void SetSelected(bool selectedFlag);
    bool Interactable() const;
    void SetInteractable(bool interactableFlag);
    // The row's device's id (decrypted); "" once the device is gone.
    std::string DeviceId() const;

    // The display confirmed the device's write at utcTicks.
    void MarkSent(int64_t utcTicks);
    std::optional<int64_t> SentTicks() const { return mSentTicks; }
    std::string SentInfoText() const;

    void Awake() override;
    void Update() override;
    KWO_SCENE_FIELDS(BTSendDeviceListElementScript, AListElementScript, ButtonObj, SelectedColor, SentInfo)

private:
    void ShowSentInfo();

    bool mSelectedFlag = false;
    platform::ColorBlock mMemColorBlock;
    std::optional<int64_t> mSentTicks;
    int64_t mShownMinute = -1;
};

} // namespace kwo
