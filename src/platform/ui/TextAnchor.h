// The nine anchor positions used for text alignment and for where a layout
// group puts its children: upper/middle/lower × left/center/right.
#pragma once

#include "platform/scene/Math.h"

namespace kwo::platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0, 0.5 or 1 from the left edge.
inline float HorizontalFraction(TextAnchor a)
{
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
// 0, 0.5 or 1 from the top edge.
inline float VerticalFraction(TextAnchor a)
{
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

} // namespace kwo::platform
