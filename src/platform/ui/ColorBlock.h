// The colours a control's target graphic is tinted with in each state, as
// multipliers of the graphic's own colour, scaled by ColorMultiplier, faded
// over FadeDuration seconds.
#pragma once

#include "platform/scene/Math.h"

namespace kwo::platform {

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.f;
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
};

} // namespace kwo::platform
