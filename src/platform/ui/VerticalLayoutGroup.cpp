/*
 * Stacks children in two steps: Collect picks those that take part and measures them, then the
 * height queries add up the results or Arrange turns them into positions. Width is settled before
 * height throughout, because a child's height may depend on it. Arrange also records the vertical
 * extents that CurrentPlacement hands out until the layout is dirty again.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

std::vector<VerticalLayoutGroup::Child> VerticalLayoutGroup::Collect(float innerWidth)
{
    std::vector<Child> out;
    const auto& list = GetTransform().Children();
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject::PrefetchChildren(list, i);
        GameObject& go = list[i]->GetGameObject();
        if (!go.ActiveSelf() || go.IsBeingDestroyed())
            continue;
        auto* rt = go.GetComponent<RectTransform>();
        if (!rt || LayoutUtility::IgnoresLayout(*rt))
            continue;
        const LayoutSizes w = LayoutUtility::Get(*rt, Axis::Horizontal);
        float width = 0.f;
        // With an inner width of 200, a minimum of 50 and a preferred width of 120, an inflexible
        // child gets 120; with 80 it gets 80, and with 30 it keeps 50. The inner max keeps the
        // clamp's bounds in order when preferred is below the minimum.
        if (mForceExpandWidth || w.flexible > 0.f)
            width = std::max(w.min, innerWidth);
        else
            width = std::clamp(innerWidth, w.min, std::max(w.min, w.preferred));
        const LayoutSizes h = LayoutUtility::Get(*rt, Axis::Vertical, width);
        out.push_back({rt, width, h.min, h.preferred, h.flexible});
    }
    return out;
}

float VerticalLayoutGroup::StackHeight(float width, float Child::*height)
{
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (width < 0.f)
        width = rt ? rt->RectSize().x : 0.f;
    const auto children = Collect(width - static_cast<float>(mPadding.Horizontal()));
    float h = static_cast<float>(mPadding.Vertical());
    for (const auto& c : children)
        h += c.*height;
    // Gaps lie only between children: three of height 20 with spacing 5 and vertical padding 10
    // make 80.
    if (children.size() > 1)
        h += mSpacing * static_cast<float>(children.size() - 1);
    return h;
}

float VerticalLayoutGroup::MinHeight(float width)
{
    return StackHeight(width, &Child::minH);
}

float VerticalLayoutGroup::PreferredHeight(float width)
{
    return StackHeight(width, &Child::prefH);
}

// Walks the children itself, as Collect would need an inner width that is not known yet.
float VerticalLayoutGroup::WidestChild(float LayoutSizes::*width)
{
    float w = 0.f;
    for (Transform* t : GetTransform().Children()) {
        GameObject& go = t->GetGameObject();
        auto* rt = go.GetComponent<RectTransform>();
        if (!go.ActiveSelf() || !rt || LayoutUtility::IgnoresLayout(*rt))
            continue;
        w = std::max(w, LayoutUtility::Get(*rt, Axis::Horizontal).*width);
    }
    return w + static_cast<float>(mPadding.Horizontal());
}

float VerticalLayoutGroup::PreferredWidth()
{
    return WidestChild(&LayoutSizes::preferred);
}

float VerticalLayoutGroup::MinWidth()
{
    return WidestChild(&LayoutSizes::min);
}

void VerticalLayoutGroup::Arrange()
{
    auto* self = GetGameObject().GetComponent<RectTransform>();
    if (!self)
        return;
    const Rect r = self->GetRect();
    const float innerW = r.width - static_cast<float>(mPadding.Horizontal());
    const float innerH = r.height - static_cast<float>(mPadding.Vertical());
    auto children = Collect(innerW);
    // Cleared before the early return, so a group without children never offers an old placement.
    mPlaced.clear();
    mPlacedComplete = false;
    if (children.empty())
        return;
    const float gaps = mSpacing * static_cast<float>(children.size() - 1);
    float sumMin = 0.f, sumPref = 0.f, sumFlex = 0.f;
    for (auto& c : children) {
        // Gives inflexible children a share of the spare height too; a larger flexible value keeps
        // its greater weight.
        if (mForceExpandHeight)
            c.flexH = std::max(c.flexH, 1.f);
        sumMin += c.minH;
        sumPref += c.prefH;
        sumFlex += c.flexH;
    }
    const float avail = innerH - gaps;
    std::vector<float> heights;
    heights.reserve(children.size());
    float used = 0.f;
    for (const auto& c : children) {
        float h = c.prefH;
        // Minimums of 20 and 20, preferred heights of 60 and 40 and 70 available give t = 0.5, so
        // heights of 40 and 30. Below the summed minimums t stays 0 and the stack overflows.
        if (avail < sumPref) {
            // Short of room: every child gives up the same share of what it
            // would like above its minimum.
            const float t
                = sumPref > sumMin ? std::clamp((avail - sumMin) / (sumPref - sumMin), 0.f, 1.f) : 0.f;
            h = c.minH + (c.prefH - c.minH) * t;
        } else if (sumFlex > 0.f) {
            // With 30 to spare and flexible values 1 and 2, the children grow by 10 and 20.
            h = c.prefH + (avail - sumPref) * c.flexH / sumFlex;
        }
        heights.push_back(h);
        used += h;
    }
    used += gaps;
    // Alignment matters only when room is left over, as when no child is flexible. An overflowing
    // stack starts at the top padding whatever the alignment.
    float y
        = static_cast<float>(mPadding.top) + std::max(0.f, innerH - used) * VerticalFraction(mChildAlignment);
    mPlaced.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        // Only a hint to the processor; the bound keeps the index inside the vector.
        if (i + 8 < children.size())
            __builtin_prefetch(children[i + 8].rt);
        RectTransform& rt = *children[i].rt;
        const float w = children[i].width;
        const float h = heights[i];
        const float x
            = static_cast<float>(mPadding.left) + (innerW - w) * HorizontalFraction(mChildAlignment);
        const Vector2 pivot = rt.Pivot();
        rt.SetAnchors({0.f, 1.f}, {0.f, 1.f});
        rt.SetSizeDelta({w, h});
        // Here y counts down from the top edge while anchored positions count up, hence the minus.
        // For a centred pivot, y = 10 and h = 20 give -20.
        rt.SetAnchoredPosition({x + w * pivot.x, -(y + h * (1.f - pivot.y))});
        mPlaced.push_back({&rt.GetTransform(), r.YMax() - y, r.YMax() - y - h});
        y += h + mSpacing;
    }
    // Culling may skip the others only when every child that can be drawn
    // is one of the placed.
    size_t drawable = 0;
    const auto& list = GetTransform().Children();
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject::PrefetchChildren(list, i);
        if (list[i]->GetGameObject().ActiveSelf() && !list[i]->GetGameObject().IsBeingDestroyed())
            ++drawable;
    }
    // An active child that has no RectTransform or ignores layout is counted but not placed, which
    // makes the two numbers differ.
    mPlacedComplete = drawable == mPlaced.size();
}

const std::vector<VerticalLayoutGroup::PlacedChild>* VerticalLayoutGroup::CurrentPlacement() const
{
    // The pointer leads to the group's own vector, which the next Arrange rewrites, so callers
    // must not keep it.
    if (!mPlacedComplete || GetTransform().LayoutDirty())
        return nullptr;
    return &mPlaced;
}

} // namespace kwo::platform
