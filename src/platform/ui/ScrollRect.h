// A vertical scroll view: the Content rectangle moves inside the Viewport
// (which clips it). A finger drag moves it and lets it coast on with
// inertia after release; the mouse wheel moves it by ScrollSensitivity per
// notch; it never leaves the range where it covers the viewport (content
// shorter than the viewport stays at the top). VerticalNormalizedPosition
// is 1 at the top and 0 at the bottom.
//
// The vertical scrollbar follows the position and moves it when dragged.
// With AutoHideAndExpandViewport it is hidden while the content fits, and
// the viewport takes its width; with FitContentHeight the content is as
// tall as its vertical layout group wants.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/Forward.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Signal.h"

namespace kwo::platform {

enum class ScrollbarVisibility { Permanent, AutoHide, AutoHideAndExpandViewport };

class ScrollRect : public Behaviour<ScrollRect>,
                   public IDragHandler,
                   public IScrollHandler,
                   public LayoutController {
public:
    ScrollRect() = default;

    RectTransform* Content() const;
    void SetContent(RectTransform* rt);
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* rt);
    Scrollbar* VerticalScrollbar() const;
    void SetVerticalScrollbar(Scrollbar* s);
    ScrollbarVisibility VerticalScrollbarVisibility() const { return mVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility v)
    {
        mVisibility = v;
        MarkLayoutDirty();
    }
    float VerticalScrollbarSpacing() const { return mScrollbarSpacing; }
    void SetVerticalScrollbarSpacing(float s)
    {
        mScrollbarSpacing = s;
        MarkLayoutDirty();
    }
    bool Inertia() const { return mInertia; }
    void SetInertia(bool v) { mInertia = v; }
    // Share of the speed kept after one second of coasting.
    float DecelerationRate() const { return mDecelerationRate; }
    void SetDecelerationRate(float r) { mDecelerationRate = r; }
    float ScrollSensitivity() const { return mScrollSensitivity; }
    void SetScrollSensitivity(float s) { mScrollSensitivity = s; }
    bool FitContentHeight() const { return mFitContentHeight; }
    void SetFitContentHeight(bool v)
    {
        mFitContentHeight = v;
        MarkLayoutDirty();
    }

    // While held, layout passes leave the scrollbar (and the viewport's
    // width) as they are: a sizer that collapses the content to measure it
    // would otherwise hide the bar for that pass and show it again in the
    // next, giving every row of a long list a new width twice.
    void HoldScrollbar(bool held);

    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    Vector2 Velocity() const { return {0.f, mVelocity}; }
    void StopMovement() { mVelocity = 0.f; }
    // Scrolls just far enough that `target` (a rectangle inside the
    // content) is wholly in view; one taller than the view shows its top.
    void ScrollIntoView(const RectTransform& target);
    // How far the content reaches beyond the viewport (0 when it fits).
    float HiddenHeight() const;
    Signal<Vector2>& OnValueChanged() { return mOnValueChanged; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LayoutBeforeChildren() override;
    bool LayoutAfterChildren() override;
    void Awake() override;
    void LateUpdate() override;
    KWO_SCENE_FIELDS(ScrollRect, Component, mContent, mViewport, mScrollbar, mVisibility, mScrollbarSpacing,
        mInertia, mDecelerationRate, mScrollSensitivity, mFitContentHeight)

private:
    // Content bottom and top in the viewport's space.
    bool ContentSpan(float& bottom, float& top, float& viewBottom, float& viewTop) const;
    void MoveContent(float dy);
    void Clamp();
    void SyncScrollbar();

    Ref<Component> mContent;
    Ref<Component> mViewport;
    Ref<Component> mScrollbar;
    ScrollbarVisibility mVisibility = ScrollbarVisibility::AutoHideAndExpandViewport;
    float mScrollbarSpacing = 8.f;
    bool mInertia = true;
    float mDecelerationRate = 0.135f;
    float mScrollSensitivity = 120.f;
    bool mFitContentHeight = false;
    Signal<Vector2> mOnValueChanged;
    Connection mScrollbarConnection;
    float mVelocity = 0.f;
    bool mDragging = false;
    float mLastDragDelta = 0.f;
    bool mScrollbarShown = true;
    bool mScrollbarHeld = false;
    bool mSyncing = false;
};

} // namespace kwo::platform
