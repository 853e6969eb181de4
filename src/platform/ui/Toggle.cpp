/*
 * Keeps one on/off value and mirrors it onto up to three optional parts. Clicks and submits pass
 * through SetIsOn, which stores and shows the value before telling listeners.
 */
#include "platform/ui/Toggle.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace kwo::platform {

void Toggle::SetGraphic(Graphic* g)
{
    mGraphic = Ref<Component>(g);
    ShowState();
}

void Toggle::SetSwitchParts(Graphic* track, RectTransform* knob, const Color& onColor, const Color& offColor)
{
    mTrack = Ref<Component>(track);
    mKnob = Ref<Component>(knob);
    mOnColor = onColor;
    mOffColor = offColor;
    ShowState();
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    mIsOn = on;
    ShowState();
}

void Toggle::SetIsOn(bool on)
{
    if (on == mIsOn)
        return;
    SetIsOnWithoutNotify(on);
    // Comes last because a listener may destroy this toggle; one that sets the same value again
    // returns at the check above.
    mOnValueChanged.Emit(on);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (IsInteractable())
        SetIsOn(!mIsOn);
}

void Toggle::OnSubmit()
{
    if (IsInteractable())
        SetIsOn(!mIsOn);
}

void Toggle::ShowState()
{
    if (auto* g = dynamic_cast<Graphic*>(mGraphic.Get()))
        g->SetEnabled(mIsOn);
    if (auto* t = dynamic_cast<Graphic*>(mTrack.Get()))
        t->SetColor(mIsOn ? mOnColor : mOffColor);
    if (auto* k = dynamic_cast<RectTransform*>(mKnob.Get())) {
        // Anchor and pivot share this x, so the knob's own edge is measured from the matching edge
        // of its parent, 8 units inside it.
        const float x = mIsOn ? 1.f : 0.f;
        k->SetAnchors({x, 0.5f}, {x, 0.5f});
        k->SetPivot({x, 0.5f});
        const float inset = 8.f;
        k->SetAnchoredPosition({mIsOn ? -inset : inset, 0.f});
    }
}

} // namespace kwo::platform
