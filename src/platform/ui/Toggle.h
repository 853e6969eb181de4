// An on/off switch. A click (or Enter while selected) flips IsOn and emits
// OnValueChanged(isOn); SetIsOn emits too when the value changes,
// SetIsOnWithoutNotify does not. The optional graphic is shown while on (a
// check mark); with a knob and a track set it is drawn as a sliding switch:
// the knob sits right and the track takes the on colour while on.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Signal.h"

namespace kwo::platform {

class Toggle : public Behaviour<Toggle, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    Toggle() = default;

    bool IsOn() const { return mIsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Signal<bool>& OnValueChanged() { return mOnValueChanged; }

    void SetGraphic(Graphic* g);
    void SetSwitchParts(Graphic* track, RectTransform* knob, const Color& onColor, const Color& offColor);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;
    void Start() override { ShowState(); }
    KWO_SCENE_FIELDS(Toggle, Selectable, mIsOn, mGraphic, mTrack, mKnob, mOnColor, mOffColor)

private:
    void ShowState();

    bool mIsOn = false;
    Signal<bool> mOnValueChanged;
    Ref<Component> mGraphic;
    Ref<Component> mTrack;
    Ref<Component> mKnob;
    Color mOnColor = Color::White();
    Color mOffColor = Color::White();
};

} // namespace kwo::platform
