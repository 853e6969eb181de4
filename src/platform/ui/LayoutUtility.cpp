/*
 * Works out the least, preferred and flexible size of a rectangle along one axis, and whether its
 * parent places it. Get builds each answer in layers: a base from a group, a text or the present
 * rectangle, then the values set on a LayoutElement, then a last check that the two sizes agree.
 * Disabled components count as absent throughout, and nothing is kept between calls.
 */
#include "platform/ui/LayoutUtility.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>

namespace kwo::platform {

namespace {
LayoutElement* ActiveElement(RectTransform& rt)
{
    auto* le = rt.GetGameObject().GetComponent<LayoutElement>();
    return le && le->Enabled() ? le : nullptr;
}
VerticalLayoutGroup* ActiveGroup(RectTransform& rt)
{
    auto* g = rt.GetGameObject().GetComponent<VerticalLayoutGroup>();
    return g && g->Enabled() ? g : nullptr;
}
} // namespace

bool LayoutUtility::IgnoresLayout(RectTransform& rt)
{
    LayoutElement* le = ActiveElement(rt);
    return le && le->IgnoreLayout();
}

bool LayoutUtility::IsDrivenByParent(RectTransform& rt)
{
    GameObject* parent = rt.GetGameObject().Parent();
    // The group is looked for first, so a parent without one never gets as far as the dereference
    // of its RectTransform.
    return parent && parent->GetComponent<VerticalLayoutGroup>()
        && ActiveGroup(*parent->GetComponent<RectTransform>()) && !IgnoresLayout(rt);
}

LayoutSizes LayoutUtility::Get(RectTransform& rt, Axis axis, float width)
{
    const bool vertical = axis == Axis::Vertical;
    const Vector2 own = rt.RectSize();
    if (width < 0.f)
        width = own.x;
    LayoutSizes s;
    bool known = false;
    if (VerticalLayoutGroup* g = ActiveGroup(rt)) {
        s.min = vertical ? g->MinHeight(width) : g->MinWidth();
        s.preferred = vertical ? g->PreferredHeight(width) : g->PreferredWidth();
        known = true;
    } else if (auto* text = rt.GetGameObject().GetComponent<Text>(); text && text->Enabled()) {
        // The minimum stays 0 here, so a text may be squeezed below its preferred size unless a
        // LayoutElement sets one.
        s.preferred = vertical ? text->PreferredHeight(width) : text->PreferredWidth();
        known = true;
    }
    if (!known) {
        s.min = 0.f;
        s.preferred = vertical ? own.y : own.x;
    }
    if (LayoutElement* le = ActiveElement(rt)) {
        const float mn = vertical ? le->MinHeight() : le->MinWidth();
        const float pf = vertical ? le->PreferredHeight() : le->PreferredWidth();
        const float fx = vertical ? le->FlexibleHeight() : le->FlexibleWidth();
        if (mn >= 0.f)
            s.min = mn;
        if (pf >= 0.f)
            s.preferred = pf;
        if (fx >= 0.f)
            s.flexible = fx;
    }
    // A minimum can come from the element while the preferred size comes from the text: with 50
    // and 30 the result is 50 for both.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

} // namespace kwo::platform
