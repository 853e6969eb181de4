#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

std::vector<VerticalLayoutGroup::Child> VerticalLayoutGroup::Collect(
    float innerWidth, ChildCounts* counts, const Rect* placeIn)
{
    float y = static_cast<float>(mPadding.top);
    std::vector<Child> out;
    const auto& list = GetTransform().Children();
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject::PrefetchChildren(list, i);
        GameObject& go = list[i]->GetGameObject();
        if (go.IsBeingDestroyed())
            continue;
        if (counts)
            ++counts->live;
        if (!go.ActiveSelf())
            continue;
        if (counts)
            ++counts->drawable;
        auto* rt = go.GetComponent<RectTransform>();
        if (!rt || LayoutUtility::IgnoresLayout(*rt))
            continue;
        const LayoutSizes w = LayoutUtility::Get(*rt, Axis::Horizontal);
        float width = 0.f;
        if (mForceExpandWidth || w.flexible > 0.f)
            width = std::max(w.min, innerWidth);
        else
            width = std::clamp(innerWidth, w.min, std::max(w.min, w.preferred));
        const LayoutSizes h = LayoutUtility::Get(*rt, Axis::Vertical, width);
        out.push_back({rt, width, h.min, h.preferred, h.flexible});
        // Placed at its wanted height while its parts are at hand; Arrange
        // places everything again in the rare case that the heights turn
        // out to differ.
        if (placeIn) {
            Place(*rt, width, h.preferred, y, *placeIn, innerWidth);
            y += h.preferred + mSpacing;
        }
    }
    return out;
}

void VerticalLayoutGroup::Place(RectTransform& rt, float w, float h, float y, const Rect& r, float innerW)
{
    const float x = static_cast<float>(mPadding.left) + (innerW - w) * HorizontalFraction(mChildAlignment);
    const Vector2 pivot = rt.Pivot();
    rt.Place({0.f, 1.f}, {0.f, 1.f}, {w, h}, {x + w * pivot.x, -(y + h * (1.f - pivot.y))}, r);
    mPlaced.push_back({&rt.GetTransform(), r.YMax() - y, r.YMax() - y - h});
}

float VerticalLayoutGroup::StackHeight(float width, float Child::*height)
{
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (width < 0.f)
        width = rt ? rt->RectSize().x : 0.f;
    const auto children = Collect(width - static_cast<float>(mPadding.Horizontal()), nullptr, nullptr);
    float h = static_cast<float>(mPadding.Vertical());
    for (const auto& c : children)
        h += c.*height;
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
    // Nothing below changed since the last arrangement, the settings and
    // the width are the same and the children kept their wanted heights
    // stacked from the top: a new height (a list's content sized to its
    // rows) leaves every child where it is, and thousands of rows are not
    // looked at again.
    const ArrangeInputs inputs{innerW, r.YMax(), mPadding.left, mPadding.right, mPadding.top, mPadding.bottom,
        mSpacing, mChildAlignment, mForceExpandWidth, mForceExpandHeight, GetTransform().ChildCount()};
    if (mMemo.valid && !GetTransform().LayoutBelowDirty() && mMemo.inputs == inputs && mMemo.natural
        && mMemo.KeepsPreferred(innerH - mMemo.gaps))
        return;
    mMemo.valid = false;
    mPlaced.clear();
    mPlacedComplete = false;
    // Stacked from the top without sharing out spare room, children almost
    // always get their wanted heights: each is placed as it is looked at, in
    // one walk over a long list instead of two.
    const bool speculate = VerticalFraction(mChildAlignment) == 0.f && !mForceExpandHeight;
    ChildCounts counts;
    auto children = Collect(innerW, &counts, speculate ? &r : nullptr);
    mPinnedAll = counts.live == 0;
    if (children.empty())
        return;
    const float gaps = mSpacing * static_cast<float>(children.size() - 1);
    float sumMin = 0.f, sumPref = 0.f, sumFlex = 0.f;
    for (auto& c : children) {
        if (mForceExpandHeight)
            c.flexH = std::max(c.flexH, 1.f);
        sumMin += c.minH;
        sumPref += c.prefH;
        sumFlex += c.flexH;
    }
    const float avail = innerH - gaps;
    mMemo.gaps = gaps;
    mMemo.sumMin = sumMin;
    mMemo.sumPref = sumPref;
    mMemo.sumFlex = sumFlex;
    if (!speculate || !mMemo.KeepsPreferred(avail)) {
        mPlaced.clear();
        PlaceAll(children, avail, r, innerW, innerH);
    }
    // Culling may skip the others only when every child that can be drawn
    // is one of the placed.
    mPlacedComplete = counts.drawable == mPlaced.size();
    mPinnedAll = counts.live == mPlaced.size();
    mMemo.valid = true;
    mMemo.inputs = inputs;
    mMemo.natural = VerticalFraction(mChildAlignment) == 0.f && mMemo.KeepsPreferred(avail);
}

void VerticalLayoutGroup::PlaceAll(
    const std::vector<Child>& children, float avail, const Rect& r, float innerW, float innerH)
{
    const float gaps = mMemo.gaps;
    const float sumMin = mMemo.sumMin, sumPref = mMemo.sumPref, sumFlex = mMemo.sumFlex;
    std::vector<float> heights;
    heights.reserve(children.size());
    float used = 0.f;
    for (const auto& c : children) {
        float h = c.prefH;
        if (avail < sumPref) {
            // Short of room: every child gives up the same share of what it
            // would like above its minimum.
            const float t
                = sumPref > sumMin ? std::clamp((avail - sumMin) / (sumPref - sumMin), 0.f, 1.f) : 0.f;
            h = c.minH + (c.prefH - c.minH) * t;
        } else if (sumFlex > 0.f) {
            h = c.prefH + (avail - sumPref) * c.flexH / sumFlex;
        }
        heights.push_back(h);
        used += h;
    }
    used += gaps;
    float y
        = static_cast<float>(mPadding.top) + std::max(0.f, innerH - used) * VerticalFraction(mChildAlignment);
    mPlaced.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + 8 < children.size())
            __builtin_prefetch(children[i + 8].rt);
        Place(*children[i].rt, children[i].width, heights[i], y, r, innerW);
        y += heights[i] + mSpacing;
    }
}

bool VerticalLayoutGroup::PinsAllChildrenTopLeft() const
{
    return mPinnedAll && !GetTransform().LayoutDirty();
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
