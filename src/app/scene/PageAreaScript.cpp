/*
 * Measures the area again in each late update and moves just the hidden page's x; y keeps its
 * value.
 */
#include "app/scene/PageAreaScript.h"

#include "app/scene/AppTheme.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

void PageAreaScript::LateUpdate()
{
    auto* rect = GetGameObject().GetComponent<platform::RectTransform>();
    if (!Switcher || !rect)
        return;
    const float width = rect->RectSize().x;
    // A zero width would leave the hidden page just the gap away, so the last x stays.
    if (width > 0.f)
        Switcher->HiddenPagePosition.x = width + app_theme::kHiddenPageGap;
}

} // namespace kwo
