/*
 * Turns anchors, pivot, size delta and anchored position into a pivot-relative rectangle and a
 * Transform position. Sizes are not cached: GetRect climbs the parents and works the size out
 * again at each call. Setters first take in an outside move of the Transform, then change their
 * fields, mark the layout dirty where the local rectangle may change, and end in WritePosition,
 * which the layout pass uses too. mWrittenLocal keeps the last position written there; comparing
 * it with the Transform is how an outside move is noticed.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"

namespace kwo::platform {

void RectTransform::Awake()
{
    ApplyToTransform();
}

bool RectTransform::TakeRectChange()
{
    return TakeRectChange(GetRect());
}

bool RectTransform::TakeRectChange(const Rect& now)
{
    Rect before;
    return TakeRectChange(now, before);
}

// The first call reports a change whatever the rectangle is. Each call replaces the remembered
// rectangle, so a second call with the same one returns false: ask once per pass and keep the
// answer.
bool RectTransform::TakeRectChange(const Rect& now, Rect& before)
{
    before = mLaidOut;
    const bool changed = !mLaidOutValid || now.x != mLaidOut.x || now.y != mLaidOut.y
        || now.width != mLaidOut.width || now.height != mLaidOut.height;
    mLaidOut = now;
    mLaidOutValid = true;
    return changed;
}

// Looks at the direct parent only: a parent without a RectTransform gives null here, even if an
// object further up has one.
RectTransform* RectTransform::ParentRect() const
{
    GameObject* parent = GetGameObject().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::GetRect() const
{
    Vector2 parentSize;
    if (RectTransform* p = ParentRect())
        parentSize = p->RectSize();
    return RectWithin(parentSize);
}

Rect RectTransform::RectWithin(Vector2 parentSize) const
{
    // With anchors 0 and 1 across a parent 200 wide and a size delta of -20, the width is 1 * 200
    // - 20 = 180, and pivot 0.5 puts the left edge at -90. With equal anchors the size is the size
    // delta alone.
    const Vector2 size{(mAnchorMax.x - mAnchorMin.x) * parentSize.x + mSizeDelta.x,
        (mAnchorMax.y - mAnchorMin.y) * parentSize.y + mSizeDelta.y};
    return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

void RectTransform::AbsorbExternalMove()
{
    // Before the first write there is nothing to compare with, so the position the Transform
    // already has is not taken for a move.
    if (!mWritten)
        return;
    const Vector3 local = GetTransform().LocalPosition();
    const Vector2 now{local.x, local.y};
    if (now == mWrittenLocal)
        return;
    mAnchoredPosition += now - mWrittenLocal;
    mWrittenLocal = now;
}

void RectTransform::ApplyToTransform()
{
    Rect parentRect;
    if (RectTransform* p = ParentRect())
        parentRect = p->GetRect();
    WritePosition(parentRect, false);
}

void RectTransform::ApplyToTransform(const Rect& parentRect)
{
    WritePosition(parentRect, true);
}

void RectTransform::WritePosition(const Rect& parentRect, bool fromLayout)
{
    AbsorbExternalMove();
    // The anchor point in the parent's pivot-relative space: for a parent 200 wide with its pivot
    // in the middle (x = -100), both anchors at 1 give -100 + 1 * 200 = 100.
    const Vector2 anchorRef{
        parentRect.x + (mAnchorMin.x + (mAnchorMax.x - mAnchorMin.x) * mPivot.x) * parentRect.width,
        parentRect.y + (mAnchorMin.y + (mAnchorMax.y - mAnchorMin.y) * mPivot.y) * parentRect.height};
    const Vector2 pos = anchorRef + mAnchoredPosition;
    Transform& t = GetTransform();
    const Vector3 cur = t.LocalPosition();
    if (cur.x != pos.x || cur.y != pos.y) {
        if (fromLayout)
            t.SetLocalPositionFromLayout({pos.x, pos.y, cur.z});
        else
            t.SetLocalPosition({pos.x, pos.y, cur.z});
    }
    mWrittenLocal = pos;
    mWritten = true;
}

Vector2 RectTransform::AnchoredPosition()
{
    AbsorbExternalMove();
    return mAnchoredPosition;
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    AbsorbExternalMove();
    if (mAnchorMin != v)
        MarkLayoutDirty();
    mAnchorMin = v;
    ApplyToTransform();
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    AbsorbExternalMove();
    if (mAnchorMax != v)
        MarkLayoutDirty();
    mAnchorMax = v;
    ApplyToTransform();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max)
{
    AbsorbExternalMove();
    if (mAnchorMin != min || mAnchorMax != max)
        MarkLayoutDirty();
    mAnchorMin = min;
    mAnchorMax = max;
    ApplyToTransform();
}

void RectTransform::Place(
    Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta, Vector2 anchoredPosition, const Rect& parentRect)
{
    // Must come before the new position is stored: taken in later, by WritePosition, an outside
    // move would be added on top of the position asked for.
    AbsorbExternalMove();
    if (mAnchorMin != anchorMin || mAnchorMax != anchorMax || mSizeDelta != sizeDelta)
        MarkLayoutDirty();
    mAnchorMin = anchorMin;
    mAnchorMax = anchorMax;
    mSizeDelta = sizeDelta;
    mAnchoredPosition = anchoredPosition;
    WritePosition(parentRect, false);
}

void RectTransform::SetPivot(Vector2 v)
{
    AbsorbExternalMove();
    if (mPivot != v)
        MarkLayoutDirty();
    mPivot = v;
    ApplyToTransform();
}

void RectTransform::SetAnchoredPosition(Vector2 v)
{
    AbsorbExternalMove();
    mAnchoredPosition = v;
    ApplyToTransform();
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    AbsorbExternalMove();
    if (mSizeDelta != v)
        MarkLayoutDirty();
    mSizeDelta = v;
    ApplyToTransform();
}

Vector2 RectTransform::OffsetMin()
{
    AbsorbExternalMove();
    return mAnchoredPosition - Vector2::Scale(mSizeDelta, mPivot);
}

Vector2 RectTransform::OffsetMax()
{
    AbsorbExternalMove();
    return mAnchoredPosition + Vector2::Scale(mSizeDelta, Vector2{1.f - mPivot.x, 1.f - mPivot.y});
}

void RectTransform::SetOffsetMin(Vector2 v)
{
    // Sharing the change out by the pivot keeps the upper-right corner still. With pivot 0.5, size
    // delta -30 and anchored position -5, moving OffsetMin from 10 to 30 gives -50 and 5, and
    // OffsetMax stays -20.
    const Vector2 offset = v - OffsetMin();
    if (offset != Vector2{})
        MarkLayoutDirty();
    mSizeDelta -= offset;
    mAnchoredPosition += Vector2::Scale(offset, Vector2{1.f - mPivot.x, 1.f - mPivot.y});
    ApplyToTransform();
}

void RectTransform::SetOffsetMax(Vector2 v)
{
    const Vector2 offset = v - OffsetMax();
    if (offset != Vector2{})
        MarkLayoutDirty();
    mSizeDelta += offset;
    mAnchoredPosition += Vector2::Scale(offset, mPivot);
    ApplyToTransform();
}

void RectTransform::StretchToParent(float left, float bottom, float right, float top)
{
    AbsorbExternalMove();
    MarkLayoutDirty();
    mAnchorMin = {0.f, 0.f};
    mAnchorMax = {1.f, 1.f};
    mSizeDelta = {-(left + right), -(bottom + top)};
    // The pivot sits inside the inset rectangle at the same fractions.
    mAnchoredPosition = {left + (-(left + right)) * mPivot.x, bottom + (-(bottom + top)) * mPivot.y};
    ApplyToTransform();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    const Rect r = GetRect();
    const Matrix4x4 m = GetTransform().LocalToWorldMatrix();
    // The order matters to callers: ScrollRect reads the first corner as the bottom and the second
    // as the top.
    return {m.MultiplyPoint({r.XMin(), r.YMin(), 0.f}), m.MultiplyPoint({r.XMin(), r.YMax(), 0.f}),
        m.MultiplyPoint({r.XMax(), r.YMax(), 0.f}), m.MultiplyPoint({r.XMax(), r.YMin(), 0.f})};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    AbsorbExternalMove();
    Vector2 parentSize;
    if (RectTransform* p = ParentRect())
        parentSize = p->RectSize();
    const Vector2 before = mSizeDelta;
    // The reverse of RectWithin: a size of 300 in a parent 200 wide with anchors 0 and 1 needs a
    // size delta of 300 - 200 = 100.
    if (axis == Axis::Horizontal)
        mSizeDelta.x = size - parentSize.x * (mAnchorMax.x - mAnchorMin.x);
    else
        mSizeDelta.y = size - parentSize.y * (mAnchorMax.y - mAnchorMin.y);
    if (mSizeDelta != before)
        MarkLayoutDirty();
    ApplyToTransform();
}

} // namespace kwo::platform
