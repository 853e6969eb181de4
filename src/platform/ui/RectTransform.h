// The rectangle of a UI object, placed relative to its parent's rectangle:
// the anchors are fractions of the parent's rectangle that the corners (or,
// with equal anchors, the pivot) hang on; the size delta is what the
// rectangle is larger than the anchored span; the anchored position moves the
// pivot away from its anchor point. Units are reference pixels of the canvas
// (1080 wide in portrait), y pointing up.
//
// The rectangle is kept in step with the object's Transform: the pivot sits
// at the Transform's local position, so animations that move the Transform
// move the rectangle (the move is carried into the anchored position), and
// scale and parent transforms apply to the world corners.
//
// Every object under a Canvas that is drawn or laid out carries one; add it
// right after creating the object.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"

#include <array>

namespace kwo::platform {

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Behaviour<RectTransform> {
public:
    Vector2 AnchorMin() const { return mAnchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return mAnchorMax; }
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    // Anchors, size and anchored position at once, as those setters would
    // leave them, inside the parent rectangle the caller already knows (a
    // layout group placing thousands of rows).
    void Place(Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta, Vector2 anchoredPosition,
        const Rect& parentRect);
    Vector2 Pivot() const { return mPivot; }
    void SetPivot(Vector2 v);
    Vector2 AnchoredPosition();
    void SetAnchoredPosition(Vector2 v);
    Vector2 SizeDelta() const { return mSizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Distances of the lower-left / upper-right corners from their anchors.
    Vector2 OffsetMin();
    Vector2 OffsetMax();
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // Stretches over the whole parent, with insets (left, bottom, right, top).
    void StretchToParent(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in local space: x/y are the lower-left corner relative
    // to the pivot.
    Rect GetRect() const;
    // The same for a parent of the given size (zero without a parent
    // rectangle): a walk down the tree that knows it asks no ancestor.
    Rect RectWithin(Vector2 parentSize) const;
    Vector2 RectSize() const { return GetRect().Size(); }
    // Lower-left, upper-left, upper-right, lower-right, in world space.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Changes the size along one axis without touching the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The parent's rectangle transform, or null at a canvas root.
    RectTransform* ParentRect() const;
    // Writes the pivot position into the Transform (layout pass and setters).
    void ApplyToTransform();
    // The layout pass doing the same inside the parent rectangle it already
    // knows (an empty one without a parent rectangle); the parent, being
    // laid out, is not marked by the move.
    void ApplyToTransform(const Rect& parentRect);
    // Whether the rectangle differs from the one the layout pass saw last
    // time it asked (its children must then be placed again); `now` is the
    // current GetRect().
    bool TakeRectChange();
    bool TakeRectChange(const Rect& now);
    // The same, also giving the rectangle seen last time (meaningful when
    // there was one).
    bool TakeRectChange(const Rect& now, Rect& before);

    void Awake() override;

private:
    // Takes a move of the Transform made by someone else into the anchored
    // position, so the next layout keeps it.
    void AbsorbExternalMove();
    void WritePosition(const Rect& parentRect, bool fromLayout);

    Vector2 mAnchorMin{0.5f, 0.5f};
    Vector2 mAnchorMax{0.5f, 0.5f};
    Vector2 mPivot{0.5f, 0.5f};
    Vector2 mAnchoredPosition;
    Vector2 mSizeDelta{100.f, 100.f};
    Vector2 mWrittenLocal;
    Rect mLaidOut;
    bool mLaidOutValid = false;
    bool mWritten = false;
};

} // namespace kwo::platform
