/*
 * Scrolls a content rectangle inside a viewport. Drags, the wheel, coasting, the scrollbar and
 * ScrollIntoView end in MoveContent, which shifts the content, clamps it, updates the scrollbar
 * and tells listeners if the normalized position changed. ContentSpan supplies the positions they
 * compare, in the viewport's own space. In a layout pass, LayoutBeforeChildren settles the
 * scrollbar and the viewport's width from the content height known so far, and LayoutAfterChildren
 * checks that decision against the new height.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace kwo::platform {

RectTransform* ScrollRect::Content() const
{
    return dynamic_cast<RectTransform*>(mContent.Get());
}
void ScrollRect::SetContent(RectTransform* rt)
{
    mContent = Ref<Component>(rt);
    MarkLayoutDirty();
}
RectTransform* ScrollRect::Viewport() const
{
    if (auto* v = dynamic_cast<RectTransform*>(mViewport.Get()))
        return v;
    return GetGameObject().GetComponent<RectTransform>();
}
void ScrollRect::SetViewport(RectTransform* rt)
{
    mViewport = Ref<Component>(rt);
    MarkLayoutDirty();
}
Scrollbar* ScrollRect::VerticalScrollbar() const
{
    return dynamic_cast<Scrollbar*>(mScrollbar.Get());
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* s)
{
    mScrollbar = Ref<Component>(s);
    MarkLayoutDirty();
    // The old connection goes first, so that a replaced scrollbar no longer moves the content, and
    // setting the same one again (as Awake does) does not connect it twice.
    mScrollbarConnection.Disconnect();
    if (!s)
        return;
    Ref<ScrollRect> self(this);
    // mSyncing shuts out changes that SyncScrollbar itself makes, which would otherwise come back
    // as scroll requests.
    mScrollbarConnection = s->OnValueChanged().Connect([self](float v) {
        if (self && !self->mSyncing)
            self->SetVerticalNormalizedPosition(v);
    });
}

void ScrollRect::HoldScrollbar(bool held)
{
    // A pass while held may have taken the mark that asked for a decision:
    // the next pass makes it.
    if (mScrollbarHeld && !held)
        MarkLayoutDirty();
    mScrollbarHeld = held;
}

void ScrollRect::Awake()
{
    // A copy made by Instantiate listens to its own scrollbar.
    if (Scrollbar* s = VerticalScrollbar())
        SetVerticalScrollbar(s);
}

bool ScrollRect::ContentSpan(float& bottom, float& top, float& viewBottom, float& viewTop) const
{
    RectTransform* content = Content();
    RectTransform* view = Viewport();
    if (!content || !view)
        return false;
    // Going through world space takes in the position and scale of whatever lies between the
    // content and the viewport.
    const auto corners = content->GetWorldCorners();
    const Transform& vt = view->GetTransform();
    bottom = vt.InverseTransformPoint(corners[0]).y;
    top = vt.InverseTransformPoint(corners[1]).y;
    const Rect r = view->GetRect();
    viewBottom = r.y;
    viewTop = r.YMax();
    return true;
}

float ScrollRect::HiddenHeight() const
{
    float b, t, vb, vt;
    if (!ContentSpan(b, t, vb, vt))
        return 0.f;
    return std::max(0.f, (t - b) - (vt - vb));
}

float ScrollRect::VerticalNormalizedPosition() const
{
    float b, t, vb, vt;
    if (!ContentSpan(b, t, vb, vt))
        return 1.f;
    const float hidden = (t - b) - (vt - vb);
    // Half a unit or less counts as fitting, the same limit by which the layout hides the bar; it
    // also keeps the division below away from zero.
    if (hidden <= 0.5f)
        return 1.f;
    // With content 1000 high in a viewport from 0 to 400, hidden is 600, and a content bottom at
    // -450 gives 450 / 600 = 0.75.
    return std::clamp((vb - b) / hidden, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float v)
{
    float b, t, vb, vt;
    if (!ContentSpan(b, t, vb, vt))
        return;
    const float hidden = std::max(0.f, (t - b) - (vt - vb));
    const float wantBottom = hidden > 0.f ? vb - std::clamp(v, 0.f, 1.f) * hidden : vt - (t - b);
    MoveContent(wantBottom - b);
    mVelocity = 0.f;
}

void ScrollRect::ScrollIntoView(const RectTransform& target)
{
    RectTransform* view = Viewport();
    if (!view || !Content() || !target.GetTransform().IsChildOf(Content()->GetTransform()))
        return;
    const auto corners = target.GetWorldCorners();
    const Transform& vt = view->GetTransform();
    const float bottom = vt.InverseTransformPoint(corners[0]).y;
    const float top = vt.InverseTransformPoint(corners[1]).y;
    const Rect r = view->GetRect();
    mVelocity = 0.f;
    // A target taller than the view is aligned by its top. Otherwise the move is the smallest that
    // will do: in a view from 0 to 400, a target from -50 to 30 goes up by 50.
    if (top > r.YMax() || top - bottom > r.height)
        MoveContent(r.YMax() - top);
    else if (bottom < r.y)
        MoveContent(r.y - bottom);
}

void ScrollRect::MoveContent(float dy)
{
    RectTransform* content = Content();
    if (!content || dy == 0.f)
        return;
    // Read before the move, so that pushing against an end, which Clamp takes back, emits nothing.
    const float before = VerticalNormalizedPosition();
    Vector2 p = content->AnchoredPosition();
    content->SetAnchoredPosition({p.x, p.y + dy});
    Clamp();
    SyncScrollbar();
    if (VerticalNormalizedPosition() != before)
        mOnValueChanged.Emit({0.f, VerticalNormalizedPosition()});
}

// With the viewport's top at 400 and the top of long content at 380, the content goes up by 20. A
// correction also ends coasting. The layout pass calls this directly, so a correction made there
// emits no value change.
void ScrollRect::Clamp()
{
    RectTransform* content = Content();
    float b, t, vb, vt;
    if (!content || !ContentSpan(b, t, vb, vt))
        return;
    float fix = 0.f;
    if ((t - b) <= (vt - vb))
        fix = vt - t; // short content hangs at the top
    else if (t < vt)
        fix = vt - t;
    else if (b > vb)
        fix = vb - b;
    if (std::fabs(fix) > 1e-3f) {
        const Vector2 p = content->AnchoredPosition();
        content->SetAnchoredPosition({p.x, p.y + fix});
        mVelocity = 0.f;
    }
}

void ScrollRect::SyncScrollbar()
{
    Scrollbar* s = VerticalScrollbar();
    float b, t, vb, vt;
    if (!s || !ContentSpan(b, t, vb, vt))
        return;
    mSyncing = true;
    const float contentH = t - b;
    // Content of 1000 in a view of 400 gives a handle of 0.4 of the track. The floor of 0.05 keeps
    // the handle of a very long list from shrinking to nothing.
    s->SetSize(contentH > 0.f ? std::clamp((vt - vb) / contentH, 0.05f, 1.f) : 1.f);
    s->SetValueWithoutNotify(VerticalNormalizedPosition());
    mSyncing = false;
}

void ScrollRect::OnBeginDrag(PointerEventData&)
{
    mDragging = true;
    mVelocity = 0.f;
    mLastDragDelta = 0.f;
}

void ScrollRect::OnDrag(PointerEventData& e)
{
    if (!mDragging)
        return;
    MoveContent(e.canvasDelta.y);
    // The floor keeps a frame of zero length from dividing by zero. With dt 0.02 a move of 12 is a
    // speed of 600: from rest the smoothed value becomes 300, and 450 after a second such move.
    const float dt = std::max(Time::UnscaledDeltaTime(), 1e-3f);
    // Smoothed finger speed, so one jittery frame does not decide the fling.
    mVelocity = mVelocity * 0.5f + (e.canvasDelta.y / dt) * 0.5f;
    mLastDragDelta = e.canvasDelta.y;
}

void ScrollRect::OnEndDrag(PointerEventData&)
{
    mDragging = false;
    if (!mInertia)
        mVelocity = 0.f;
}

void ScrollRect::OnScroll(PointerEventData& e)
{
    mVelocity = 0.f;
    // Wheel up (positive) shows what is above: the content moves down.
    MoveContent(-e.scrollDelta.y * mScrollSensitivity);
}

void ScrollRect::LateUpdate()
{
    if (mDragging || mVelocity == 0.f)
        return;
    const float dt = Time::UnscaledDeltaTime();
    if (dt <= 0.f)
        return;
    const float v = mVelocity;
    // Raising the rate to dt makes the decay independent of the frame rate: at 0.135 a speed of
    // 1000 falls to 135 in one second, however many frames that takes. The new speed is stored
    // before the move so that Clamp can still zero it at an end.
    mVelocity *= std::pow(mDecelerationRate, dt);
    if (std::fabs(mVelocity) < 1.f)
        mVelocity = 0.f;
    MoveContent(v * dt);
}

void ScrollRect::LayoutBeforeChildren()
{
    Scrollbar* s = VerticalScrollbar();
    if (!s || mVisibility == ScrollbarVisibility::Permanent || mScrollbarHeld)
        return;
    const bool needed = HiddenHeight() > 0.5f;
    if (s->GetGameObject().ActiveSelf() != needed)
        s->GetGameObject().SetActive(needed);
    if (mVisibility == ScrollbarVisibility::AutoHideAndExpandViewport) {
        RectTransform* view = Viewport();
        auto* bar = s->GetGameObject().GetComponent<RectTransform>();
        // A bar 20 wide with spacing 8 sets the viewport's right offset to -28, and a hidden one
        // sets it to 0. When the view's own rectangle serves as the viewport it is left alone,
        // since this would narrow the whole view.
        if (view && bar && view != GetGameObject().GetComponent<RectTransform>()) {
            const float room = needed ? bar->RectSize().x + mScrollbarSpacing : 0.f;
            const Vector2 off = view->OffsetMax();
            if (off.x != -room)
                view->SetOffsetMax({-room, off.y});
        }
    }
    mScrollbarShown = needed;
}

bool ScrollRect::LayoutAfterChildren()
{
    RectTransform* content = Content();
    if (content && mFitContentHeight)
        if (auto* g = content->GetGameObject().GetComponent<VerticalLayoutGroup>()) {
            const float h = g->PreferredHeight();
            if (std::fabs(content->RectSize().y - h) > 0.01f)
                content->SetSizeWithCurrentAnchors(Axis::Vertical, h);
        }
    // Comes after the height is fitted, because both the allowed range and the handle size depend
    // on it.
    Clamp();
    SyncScrollbar();
    Scrollbar* s = VerticalScrollbar();
    if (!s || mVisibility == ScrollbarVisibility::Permanent || mScrollbarHeld)
        return false;
    const bool needed = HiddenHeight() > 0.5f;
    if (needed == mScrollbarShown)
        return false;
    // The content's height changed whether the bar is needed: place the
    // viewport (and what wraps inside it) again.
    LayoutBeforeChildren();
    return true;
}

} // namespace kwo::platform
