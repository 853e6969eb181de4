// What an object asks of a layout group along one axis: the least size it
// accepts, the size it would like and its share of spare room. Taken per
// value from an enabled LayoutElement where set, else from a vertical layout
// group on the object, else from its text (preferred only), else the
// object's current size, so a row of fixed height keeps its height.
#pragma once

#include "platform/ui/RectTransform.h"

namespace kwo::platform {

struct LayoutSizes {
    float min = 0.f;
    float preferred = 0.f;
    float flexible = 0.f;
};

class LayoutUtility {
public:
    // `width` is the width the object will have (texts wrap at it) when
    // asking for vertical sizes; negative = its current width.
    static LayoutSizes Get(RectTransform& rt, Axis axis, float width = -1.f);
    static float GetPreferredHeight(RectTransform& rt, float width = -1.f)
    {
        return Get(rt, Axis::Vertical, width).preferred;
    }
    static float GetPreferredWidth(RectTransform& rt) { return Get(rt, Axis::Horizontal).preferred; }
    // True when a layout group on the parent places this object.
    static bool IsDrivenByParent(RectTransform& rt);
    static bool IgnoresLayout(RectTransform& rt);
};

} // namespace kwo::platform
