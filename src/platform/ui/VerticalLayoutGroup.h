// Stacks the active children of its object from top to bottom: padding on
// the four sides, a gap between children, and the children's block aligned
// within the rectangle by ChildAlignment. With force-expand-width each child
// takes the whole inner width (else its preferred width, capped by the inner
// width); with force-expand-height the spare height is shared among the
// children (else they keep their preferred heights and the block is
// aligned). The layout pass places the children every frame; their anchors
// are set to the upper left corner.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/Forward.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/TextAnchor.h"

#include <vector>

namespace kwo::platform {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
};

class VerticalLayoutGroup : public Behaviour<VerticalLayoutGroup>, public LayoutController {
public:
    RectOffset Padding() const { return mPadding; }
    void SetPadding(RectOffset p)
    {
        mPadding = p;
        MarkLayoutDirty();
    }
    float Spacing() const { return mSpacing; }
    void SetSpacing(float s)
    {
        mSpacing = s;
        MarkLayoutDirty();
    }
    TextAnchor ChildAlignment() const { return mChildAlignment; }
    void SetChildAlignment(TextAnchor a)
    {
        mChildAlignment = a;
        MarkLayoutDirty();
    }
    bool ChildForceExpandWidth() const { return mForceExpandWidth; }
    void SetChildForceExpandWidth(bool v)
    {
        mForceExpandWidth = v;
        MarkLayoutDirty();
    }
    bool ChildForceExpandHeight() const { return mForceExpandHeight; }
    void SetChildForceExpandHeight(bool v)
    {
        mForceExpandHeight = v;
        MarkLayoutDirty();
    }

    // The stacked size of the children plus padding, at the group's width
    // (or `width` when given), as the group's parent and content sizing see it.
    float MinHeight(float width = -1.f);
    float PreferredHeight(float width = -1.f);
    float PreferredWidth();
    float MinWidth();

    // Places the children now (the layout pass calls it).
    void Arrange();

    // Where the last Arrange put the children, top to bottom, as vertical
    // extents in this object's space; what drawing and hit tests use to
    // skip the children outside a viewport. Null when it may be out of date
    // (anything below changed since) or when a child is placed freely.
    struct PlacedChild {
        Transform* transform;
        float top, bottom;
    };
    const std::vector<PlacedChild>* CurrentPlacement() const;
    // Whether the last Arrange placed every child (none inactive or placed
    // freely), each anchored at this object's upper left corner: they then
    // stay where they are while that corner does, whatever the height.
    bool PinsAllChildrenTopLeft() const;
    void LayoutBeforeChildren() override { Arrange(); }
    void OnEnable() override { mMemo.valid = false; }
    void OnDisable() override { mMemo.valid = false; }

private:
    struct Child {
        RectTransform* rt;
        float width;
        float minH, prefH, flexH;
    };
    // Children not being destroyed, and those of them that are active.
    struct ChildCounts {
        size_t live = 0;
        size_t drawable = 0;
    };
    // With placeIn (this object's rectangle), also places each child at its
    // preferred height below the one before.
    std::vector<Child> Collect(float innerWidth, ChildCounts* counts, const Rect* placeIn);
    void Place(RectTransform& rt, float w, float h, float y, const Rect& r, float innerW);
    void PlaceAll(const std::vector<Child>& children, float avail, const Rect& r, float innerW, float innerH);
    // The height of the stack when every child takes the given one of its heights.
    float StackHeight(float width, float Child::*height);
    // The width of the widest child by the given one of its widths, with the padding.
    float WidestChild(float LayoutSizes::*width);

    RectOffset mPadding;
    float mSpacing = 0.f;
    std::vector<PlacedChild> mPlaced;
    bool mPlacedComplete = false;
    bool mPinnedAll = false;
    // What the last Arrange depended on besides the children (which mark
    // this object as changed below when they change).
    struct ArrangeInputs {
        float innerWidth, top;
        int left, right, topPadding, bottom;
        float spacing;
        TextAnchor alignment;
        bool expandWidth, expandHeight;
        int childCount;
        bool operator==(const ArrangeInputs&) const = default;
    };
    // Not taken over by a copy: its children are others.
    struct ArrangeMemo {
        ArrangeMemo() = default;
        ArrangeMemo(const ArrangeMemo&) { }
        ArrangeMemo& operator=(const ArrangeMemo&)
        {
            valid = false;
            return *this;
        }
        bool valid = false;
        // The children had their preferred heights, stacked from the top.
        bool natural = false;
        float gaps = 0.f;
        float sumMin = 0.f, sumPref = 0.f, sumFlex = 0.f;
        // Whether the children get their preferred heights in this much
        // room: no spare room shared out, and no shortage taken from them
        // (every child's minimum is its preferred height).
        bool KeepsPreferred(float avail) const
        {
            return avail >= sumPref ? sumFlex == 0.f : sumMin >= sumPref;
        }
        ArrangeInputs inputs{};
    };
    ArrangeMemo mMemo;
    TextAnchor mChildAlignment = TextAnchor::UpperLeft;
    bool mForceExpandWidth = true;
    bool mForceExpandHeight = true;
};

} // namespace kwo::platform
