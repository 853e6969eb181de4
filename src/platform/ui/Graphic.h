// The base of what a canvas draws (Image, Text): a colour, whether it
// catches pointer events, and a tint that controls fade over the colour
// (a button's pressed or disabled colour) without touching the colour the
// page set.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/ui/CanvasDrawable.h"
#include "platform/ui/Forward.h"
#include "platform/ui/LazyField.h"

namespace kwo::platform {

class Graphic : public Component, public CanvasDrawable {
public:
    Color GetColor() const { return mColor; }
    void SetColor(const Color& c) { mColor = c; }
    bool RaycastTarget() const { return mRaycastTarget; }
    void SetRaycastTarget(bool v) { mRaycastTarget = v; }

    // Fades the tint to `target` over `duration` seconds of real time (at
    // once for 0).
    void CrossFadeColor(const Color& target, float duration);
    Color Tint() const { return mTint; }
    // Colour times tint: what is drawn.
    Color DisplayedColor() const { return mColor * mTint; }

    RectTransform* Rect() const;
    void Update() override;

protected:
    // Per-frame work only while a fade runs.
    Graphic() { SetPassResting(kPassUpdate, true); }
    Graphic(const Graphic&) = default;

private:
    Color mColor = Color::White();
    bool mRaycastTarget = true;
    Color mTint = Color::White();
    struct Fade {
        Color from = Color::White();
        Color to = Color::White();
        float duration = 0.f;
        float elapsed = 0.f;
    };
    // Made by the first fade and kept (a button fades again and again).
    LazyField<Fade> mFade;
};

} // namespace kwo::platform
