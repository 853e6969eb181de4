/*
 * Resizes the object to its preferred size before its children are laid out. Width is set before
 * the preferred height is asked for, so a height that depends on the width is measured at the new
 * one.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <cmath>

namespace kwo::platform {

void ContentSizeFitter::LayoutBeforeChildren()
{
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (!rt)
        return;
    bool changed = false;
    if (mFitWidth) {
        const float w = LayoutUtility::Get(*rt, Axis::Horizontal).preferred;
        // Differences up to 0.01 are ignored: 100.005 against 100 sets nothing, so rounding noise
        // does not cause another Arrange.
        if (std::fabs(rt->RectSize().x - w) > 0.01f) {
            rt->SetSizeWithCurrentAnchors(Axis::Horizontal, w);
            changed = true;
        }
    }
    if (mFitHeight) {
        const float h = LayoutUtility::Get(*rt, Axis::Vertical).preferred;
        if (std::fabs(rt->RectSize().y - h) > 0.01f) {
            rt->SetSizeWithCurrentAnchors(Axis::Vertical, h);
            changed = true;
        }
    }
    // A group on this object may already have placed the children at the
    // old size in this pass.
    if (changed)
        if (auto* g = GetGameObject().GetComponent<VerticalLayoutGroup>(); g && g->Enabled())
            g->Arrange();
}

} // namespace kwo::platform
