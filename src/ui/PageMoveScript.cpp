/*
 * Lets a finger drag, throw and flip a page, moving PageObj or the script's own object. A press
 * starts PressCoR(), which takes hold of the page; Update() then turns finger movement into a
 * target, and Release() hands the finger's speed to the TransformAnimationScript, whose steps come
 * back through OnTransformAni(). Both paths end in SetPosition(), which flips pages, applies the
 * limits and starts the springs. MinPos and MaxPos count from mPagePos, the origin of the current
 * page. mMouseDownRightNowFlag marks a press that has begun, mMouseDownFlag one that already holds
 * the page.
 */
#include "ui/PageMoveScript.h"

#include "platform/base/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Physics.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIStartCoroutine.h"
#include "tasks/YIWaitForSecondsRealTime.h"
#include "ui/Messages.h"
#include "ui/TransformAnimationScript.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kwo {

using namespace platform;

namespace {

float& At(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
float& At(Vector3& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

double Now()
{
    return Time::RealtimeSinceStartup();
}

float CosDeg(float deg)
{
    return std::cos(deg * std::numbers::pi_v<float> / 180.f);
}

} // namespace

PageMoveScript::PageMoveScript() = default;

void PageMoveScript::RegisterMessages(MessageTable<PageMoveScript>& t)
{
    t.Add(msg::OnMouseDown, &PageMoveScript::OnMouseDown);
    t.Add(msg::OnMouseUp, &PageMoveScript::OnMouseUp);
    t.Add(msg::OnMouseExit, &PageMoveScript::OnMouseUp);
    t.Add(msg::OnTransformAni, &PageMoveScript::OnTransformAni);
}

void PageMoveScript::Awake()
{
    auto* box = GetGameObject().GetComponent<BoxCollider>();
    if (!box)
        throw std::runtime_error("PageMoveScript needs BoxCollider!");
    mBoxCollider = Ref<BoxCollider>(box);
    box->SetIsTrigger(true);

    auto* ani = GetGameObject().GetComponent<TransformAnimationScript>();
    if (!ani)
        ani = GetGameObject().AddComponent<TransformAnimationScript>();
    mTransAni = Ref<TransformAnimationScript>(ani);
    ani->MinLinearVelocity = 0.f;
    ani->MaxLinearVelocity = 10000.f;
    ani->LinearFadeAcc = -1.f;
    // The animation reports its steps to this object, which is how OnTransformAni() gets to apply
    // limits and flips while the page coasts.
    ani->OnTransformAni = Ref<GameObject>(&GetGameObject());
    ani->UseLocalPositionFlag = true;
    if (PageObj)
        ani->TransformObj = PageObj;
    else
        PageObj = ani->TransformObj = Ref<GameObject>(&GetGameObject());
    if (!CameraObj)
        if (Camera* main = Camera::Main())
            CameraObj = Ref<GameObject>(&main->GetGameObject());

    mUseXFlag = mLastUseXFlag = UseXFlag;
    mUseYFlag = mLastUseYFlag = UseYFlag;
    const Vector3 local = GetTransform().LocalPosition();
    const Vector3 centre = box->Center();
    mOriginColliderPos = {centre.x + local.x, centre.y + local.y, centre.z};

    SetPosition(PagePosition(), {}, true, false);
    SetCurrentPagePosition(SetCurXPagePosFlag, SetCurYPagePosFlag);
    // Set last: PressCoR() ends at once until the start position, axes and limits are in place.
    mInitializedFlag = true;
}

void PageMoveScript::OnDestroy()
{
    mCors->Stop();
}

TransformAnimationScript* PageMoveScript::Animation() const
{
    return mTransAni.Get();
}

Camera* PageMoveScript::Cam() const
{
    if (CameraObj)
        if (auto* c = CameraObj->GetComponent<Camera>())
            return c;
    return Camera::Main();
}

// Keeps the last place once no touch is left, so Release() can still measure speed and distance
// after the finger is gone.
Vector3 PageMoveScript::Finger()
{
    // The mouse is finger 0 of the touches, so the first touch is the
    // finger whichever way the gesture is made.
    if (Input::TouchCount() > 0) {
        const Vector2 p = Input::GetTouch(0).position;
        mLastFinger = {p.x, p.y, 0.f};
    }
    return mLastFinger;
}

// Converts screen pixels to the page's design units: a ScreenHeight of 960 on a screen 1920 pixels
// high gives 0.5. Without a usable height the factor is 1.
float PageMoveScript::MoveFactor() const
{
    const int screen = Camera::ScreenHeight();
    return ScreenHeight > 0 && screen > 0 ? static_cast<float>(ScreenHeight) / static_cast<float>(screen)
                                          : 1.f;
}

Vector3 PageMoveScript::PagePosition() const
{
    return PageObj ? PageObj->GetTransform().LocalPosition() : Vector3{};
}

void PageMoveScript::SetPagePosition(Vector3 p)
{
    if (PageObj)
        PageObj->GetTransform().SetLocalPosition(p);
}

// Measures from the older of the two samples, which is steadier than a one-frame difference. The
// added 0.01 s keeps the divisor above zero: 95 pixels in 0.18 s count as 95 / 0.19 = 500 per
// second at factor 1.
Vector3 PageMoveScript::FingerVelocity()
{
    const Vector3 f = Finger();
    const double dt = Now() + 0.01 - mLastVelMousePosTime0;
    const float inv = static_cast<float>(1.0 / dt);
    const Camera* cam = Cam();
    const Vector3 rot = cam ? cam->GetTransform().LocalEulerAngles() : Vector3{};
    Vector3 v;
    v.x = mUseXFlag ? mMouseMoveFactor * (f.x - mLastVelMousePos0.x) * inv * CosDeg(rot.y) : 0.f;
    v.y = mUseYFlag ? mMouseMoveFactor * (f.y - mLastVelMousePos0.y) * inv * CosDeg(rot.x) : 0.f;
    v.z = mMouseMoveFactor * (f.z - mLastVelMousePos0.z) * inv;
    v.x = std::clamp(v.x, -MaxPageScrollVel.x, MaxPageScrollVel.x);
    v.y = std::clamp(v.y, -MaxPageScrollVel.y, MaxPageScrollVel.y);
    return v;
}

void PageMoveScript::SetEnabledFlag(bool enabled)
{
    // StopAll() has to come before the flag changes, because OnMouseDown() does nothing while
    // disabled.
    if (mEnabledFlag && !enabled)
        StopAll();
    mEnabledFlag = enabled;
    if (mBoxCollider)
        mBoxCollider->SetEnabled(enabled);
}

// The limit is relative to mPagePos. If the page now lies outside it by more than the tolerance, a
// forced call jumps to the edge (from -80 to a new edge of -50), while an unforced one goes
// through StopAll().
void PageMoveScript::SetMinPosX(float v, bool forceStopFlag)
{
    if (forceStopFlag)
        ForceStopAll();
    MinPos.x = v;
    const Vector3 p = PagePosition();
    if (p.x < mPagePos.x + MinPos.x - mEndPosHysterese) {
        if (forceStopFlag)
            SetCurrentPagePosition({mPagePos.x + MinPos.x, p.y, p.z}, true, false);
        else
            StopAll();
    }
}

void PageMoveScript::SetMinPosY(float v, bool forceStopFlag)
{
    if (forceStopFlag)
        ForceStopAll();
    MinPos.y = v;
    const Vector3 p = PagePosition();
    if (p.y < mPagePos.y + MinPos.y - mEndPosHysterese) {
        if (forceStopFlag)
            SetCurrentPagePosition({p.x, mPagePos.y + MinPos.y, p.z}, false, true);
        else
            StopAll();
    }
}

void PageMoveScript::SetMaxPosX(float v, bool forceStopFlag)
{
    if (forceStopFlag)
        ForceStopAll();
    MaxPos.x = v;
    const Vector3 p = PagePosition();
    if (p.x > mPagePos.x + MaxPos.x + mEndPosHysterese) {
        if (forceStopFlag)
            SetCurrentPagePosition({mPagePos.x + MaxPos.x, p.y, p.z}, true, false);
        else
            StopAll();
    }
}

void PageMoveScript::SetMaxPosY(float v, bool forceStopFlag)
{
    if (forceStopFlag)
        ForceStopAll();
    MaxPos.y = v;
    const Vector3 p = PagePosition();
    if (p.y > mPagePos.y + MaxPos.y + mEndPosHysterese) {
        if (forceStopFlag)
            SetCurrentPagePosition({p.x, mPagePos.y + MaxPos.y, p.z}, false, true);
        else
            StopAll();
    }
}

void PageMoveScript::ForceStopAll()
{
    mMouseStartPos = mLastMousePos = Finger();
    if (mTransAni)
        mTransAni->Stop();
}

// Runs the press and release handlers in turn. Sub-collider messages are off meanwhile so no
// button under the finger is tapped, and the older speed sample is set to the present finger so
// the measured speed is zero.
void PageMoveScript::StopAll()
{
    const bool allow = AllowSubColliderFlag;
    AllowSubColliderFlag = false;
    OnMouseDown();
    mLastVelMousePos0 = Finger();
    mLastVelMousePosTime0 = Now();
    OnMouseUp();
    AllowSubColliderFlag = allow;
}

void PageMoveScript::SetCurrentPagePosition(Vector3 pagePos, bool xFlag, bool yFlag)
{
    Vector3 p = PagePosition();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? xFlag : yFlag))
            continue;
        At(p, axis) = At(pagePos, axis);
        // The start moves too, because drags are computed from mStartPos and an idle axis is held
        // at it; otherwise the next SetPosition() could undo the jump.
        At(mStartPos, axis) = At(pagePos, axis);
        if (axis == 0 ? XFlipMode : YFlipMode)
            At(mPagePos, axis) = At(pagePos, axis);
    }
    SetPagePosition(p);
    RecenterCollider();
}

// Places flipping axes by page number: page 2 with a size of 320 lands at 640, or at -640 with the
// inverted count. Other axes stay as they are.
void PageMoveScript::SetCurrentPagePosition(bool xFlag, bool yFlag)
{
    Vector3 p = PagePosition();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? xFlag && XFlipMode : yFlag && YFlipMode))
            continue;
        float v = At(CurrentPage, axis) * At(PageSize, axis);
        if (axis == 0 ? InvXPageCountFlag : InvYPageCountFlag)
            v = -v;
        At(mPagePos, axis) = v;
        At(mStartPos, axis) = v;
        At(p, axis) = v;
    }
    SetPagePosition(p);
    RecenterCollider();
}

float PageMoveScript::VelocityX() const
{
    if (mTransAni && mTransAni->IsMovingFlag() && mUseXFlag)
        return mTransAni->CurLinearVelocity();
    if (mMouseDownFlag && mUseXFlag)
        return const_cast<PageMoveScript*>(this)->FingerVelocity().x;
    return 0.f;
}

float PageMoveScript::VelocityY() const
{
    if (mTransAni && mTransAni->IsMovingFlag() && mUseYFlag)
        return mTransAni->CurLinearVelocity();
    if (mMouseDownFlag && mUseYFlag)
        return const_cast<PageMoveScript*>(this)->FingerVelocity().y;
    return 0.f;
}

Vector2 PageMoveScript::CurrentPosition() const
{
    const Vector3 p = PagePosition();
    return {p.x, p.y};
}

bool PageMoveScript::XcurEnabledFlag() const
{
    return !UseYFlag || (mUseXFlag && !mUseYFlag && mPageMovedFlag);
}

bool PageMoveScript::YcurEnabledFlag() const
{
    return !UseXFlag || (mUseYFlag && !mUseXFlag && mPageMovedFlag);
}

bool PageMoveScript::HoldButtonFlag()
{
    const bool v = mHoldButtonFlag;
    mHoldButtonFlag = false;
    return v;
}

bool PageMoveScript::UpButtonFlag()
{
    const bool v = mUpButtonFlag;
    mUpButtonFlag = false;
    return v;
}

void PageMoveScript::OnMouseDown()
{
    if (!mEnabledFlag || mMouseDownRightNowFlag)
        return;
    mCors->StopCoroutine(mOnMouseDownCorp);
    mOnMouseDownCorp
        = mCors->StartCoroutine(CoroutineBody::Bind(Ref<PageMoveScript>(this), &PageMoveScript::PressCoR));
}

CorRunner PageMoveScript::PressCoR()
{
    if (!mInitializedFlag)
        co_return;
    co_yield std::make_shared<YIStartCoroutine>(
        CoroutineBody::Bind(Ref<PageMoveScript>(this), &PageMoveScript::VelocitySamplerCoR), false);
    const double downTime = Now();
    mMouseDownRightNowFlag = true;
    // Release() uses this place to tell a tap from a short swipe. The wait below lasts about 0.18
    // s at most and, after its first 0.01 s, needs a speed of at least 707 (500000 squared); a
    // page at rest or on a spring is taken at once.
    mMouseStartPosRightNow = Finger();
    // A page that still coasts is not caught by the first instant of a
    // fast new swipe: the swipe goes on moving it.
    while (Now() - downTime < 0.18
        && (FingerVelocity().SqrMagnitude() >= 500000.f || Now() - downTime <= 0.01) && mTransAni
        && mTransAni->IsMovingFlag() && mTransAni->MoveType() != TransformAnimationScript::MT_SPRING)
        co_yield nullptr;
    mMouseDownFlag = true;
    if (mTransAni)
        mTransAni->Stop();
    mPageCounter = 0;
    mPageMovedFlag = mFlipMovingFlag = mHoldButtonSetFlag = mHoldButtonFlag = mUpButtonFlag
        = mUpDownMessageSentFlag = false;
    // The axes of the previous gesture are saved before the configured ones are opened again;
    // Release() falls back on them if this drag never picks one.
    mLastUseXFlag = mUseXFlag;
    mLastUseYFlag = mUseYFlag;
    mUseXFlag = UseXFlag;
    mUseYFlag = UseYFlag;
    mMemCurrentPage = CurrentPage;
    mLastTouchTime = Now();
    mMouseStartPos = mLastMousePos = Finger();
    mStartPos = PagePosition();
    // With the last argument true, a page pressed while pulled past its limit gets a start
    // position that matches where it is shown.
    SetPosition(PagePosition(), {}, false, true);
    // The task lives until the release stops it: its sampler is its child
    // and would end with it.
    for (;;)
        co_yield nullptr;
}

CorRunner PageMoveScript::VelocitySamplerCoR()
{
    mLastVelMousePos1 = Finger();
    mLastVelMousePosTime1 = Now();
    for (;;) {
        // The samples are shifted along about every 0.1 s, so after the first rounds the older one
        // is 0.1 to 0.2 s old, enough to smooth out a single jerky frame.
        mLastVelMousePos0 = mLastVelMousePos1;
        mLastVelMousePosTime0 = mLastVelMousePosTime1;
        mLastVelMousePos1 = Finger();
        mLastVelMousePosTime1 = Now();
        co_yield std::make_shared<YIWaitForSecondsRealTime>(0.1f);
    }
}

void PageMoveScript::Update()
{
    mCors->Update(kwo::UpdateType::NORMAL);
    if (!mMouseDownFlag)
        return;
    mMouseMoveFactor = MoveFactor();
    const Vector3 f = Finger();
    if (!mPageMovedFlag) {
        const Vector3 d = (f - mMouseStartPos) * mMouseMoveFactor;
        // Squared distance, so the page starts to move after about 14 units. A move of (12, 9)
        // gives 225 and, with both axes open, locks the drag to x.
        if (d.SqrMagnitude() > 200.f) {
            mPageMovedFlag = true;
            if (mUseXFlag && mUseYFlag) {
                const bool horizontal = std::fabs(d.x) > std::fabs(d.y);
                mUseXFlag = horizontal;
                mUseYFlag = !horizontal;
            }
            // The drag counts from here, or the page would jump by the distance spent on the
            // threshold.
            mMouseStartPos = mLastMousePos = f;
        }
    }
    if (EnableHoldButtonFlag && !mHoldButtonSetFlag && !mPageMovedFlag
        && Now() - mLastTouchTime > HoldButtonTime) {
        mHoldButtonSetFlag = mHoldButtonFlag = true;
        Forward(true);
    }
    if (!mPageMovedFlag)
        return;
    Vector3 l = f;
    if (!(mUseXFlag && mUseYFlag)) {
        const float i = mUseYFlag && !mUseXFlag ? Inertia.y : Inertia.x;
        // Weighted mean with the last smoothed place: inertia 4, last 100 and finger 120 give (300
        // + 120) / 4 = 105. An inertia of 0 or less turns the smoothing off.
        if (i > 0.f)
            l = (mLastMousePos * (i - 1.f) + f) / i;
    }
    mLastMousePos = l;
    const Camera* cam = Cam();
    const Vector3 rot = cam ? cam->GetTransform().LocalEulerAngles() : Vector3{};
    const float gain = 1.3f * mMouseMoveFactor;
    // Computed from the start of the drag, not step by step, so rounding in one frame does not add
    // up. At factor 0.5 a finger move of 100 pixels shifts the page by 65.
    Vector3 target = mStartPos;
    if (mUseXFlag)
        target.x = mStartPos.x + (l.x - mMouseStartPos.x) * gain * CosDeg(rot.y);
    if (mUseYFlag)
        target.y = mStartPos.y + (l.y - mMouseStartPos.y) * gain * CosDeg(rot.x);
    target.z = mStartPos.z + (l.z - mMouseStartPos.z) * gain;
    SetPosition(target, {}, false, false);
}

void PageMoveScript::OnMouseUp()
{
    if (!mMouseDownRightNowFlag)
        return;
    Release();
}

void PageMoveScript::Release()
{
    mCors->StopCoroutine(mOnMouseDownCorp);
    mMouseDownFlag = false;
    mMouseDownRightNowFlag = false;
    TransformAnimationScript* ani = mTransAni.Get();
    if (!ani)
        return;
    const Vector3 v = FingerVelocity();
    const float s = v.Magnitude();
    ani->LinearVelocity = s;

    // A tap is a short press on a resting page that moved less than about 32 units. A finger that
    // touched a coasting page and let go before taking hold of it is not a tap, as the animation
    // still runs.
    const Vector3 moved = (Finger() - mMouseStartPosRightNow) * mMouseMoveFactor;
    if (EnableUpButtonFlag && !ani->IsMovingFlag() && Now() - mLastTouchTime <= MaxUpButtonTime
        && moved.SqrMagnitude() < 1000.f) {
        mUpButtonFlag = true;
        ani->LinearVelocity = 0.f;
        Forward(false);
    }

    // Both axes still open means the drag never picked one, so the previous gesture's choice
    // applies; if that is open too, there is no single axis to animate.
    if (mUseXFlag && mUseYFlag) {
        mUseXFlag = mLastUseXFlag;
        mUseYFlag = mLastUseYFlag;
        if (mUseXFlag && mUseYFlag)
            return;
    }
    const int axis = mUseXFlag ? 0 : 1;
    ani->LinearAcc = At(PageScrollAcc, axis);
    ani->SpringFreq = At(SpringFreq, axis);
    ani->SpringDuration = At(SpringDuration, axis);
    ani->SpringMinAmp = At(SpringMinAmp, axis);
    ani->SpringLimitAmp = At(SpringLimitAmp, axis);

    mPageCounter = 0;
    const float u = ani->LinearVelocity, a = ani->LinearAcc;
    if ((axis == 0 ? XFlipMode : YFlipMode) && u > 0.f && a != 0.f) {
        // Stopping distance: speed 2000 and acceleration -1000 give 2000 in size, which is 4 pages
        // of 500, less one: 3. Pages already flipped during the drag count against FlipMaxPages,
        // so a maximum of 2 with 1 flipped leaves 1.
        const float d = a * 0.5f * (u / a) * (u / a);
        const float size = At(PageSize, axis);
        mPageCounter = size > 0.f ? static_cast<int32_t>(std::fabs(d / size)) - 1 : 0;
    }
    const float flipped = std::fabs(At(mMemCurrentPage, axis) - At(CurrentPage, axis));
    mPageCounter
        = std::max(0, std::min(mPageCounter, static_cast<int32_t>(At(FlipMaxPages, axis) - flipped)));
    mFlipMovingFlag = mPageCounter > 0;

    if (s > 0.00001f)
        ani->SetMoveDistance(v / s * 100000.f);
    else
        ani->SetMoveDistance({});
}

void PageMoveScript::OnTransformAni(Ref<TransformAnimationScript> ref)
{
    TransformAnimationScript* ani = ref.Get();
    if (!ani)
        return;
    const Vector3 md = ani->MoveDistance();
    const float len = md.Magnitude();
    const Vector3 dir = len > 0.00001f ? md / len : Vector3{};
    SetPosition(PagePosition(), dir * ani->CurLinearVelocity(), false, false);
    // A coast whose speed has run down stands still for good: end it, so
    // the next touch counts as a tap again instead of meeting a page that
    // still reads as moving.
    if (ani->IsMovingFlag() && ani->MoveType() == TransformAnimationScript::MT_TO && !mMouseDownFlag
        && ani->CurLinearVelocity() <= 0.f && ani->LinearAcc <= 0.f)
        ani->Stop();
}

// Moves the page origin by at most one page each way per call and returns true past a limit that
// has no page beyond it. With size 500, limits 0 and tolerance 5, a page at origin 0 flips up once
// pos exceeds 255, and the origin becomes 500.
bool PageMoveScript::FlipTestAxis(int axis, float pos)
{
    const bool inv = axis == 0 ? InvXPageCountFlag : InvYPageCountFlag;
    const int pages = static_cast<int>(At(Pages, axis));
    float& cur = At(CurrentPage, axis);
    const float back = inv ? cur + 1.f : cur - 1.f;
    auto exists = [&](float index) { return index >= 0.f && index < static_cast<float>(pages); };
    const float size = At(PageSize, axis);
    bool end = false;
    if (exists(back)) {
        if (pos < At(mPagePos, axis) + At(MinPos, axis) - size / 2.f - mEndPosHysterese) {
            At(mPagePos, axis) -= size;
            cur = back;
            --mPageCounter;
            // Records the direction in position, not in page number; SetPosition() uses it to
            // choose which limit to lift.
            mPageCountUpFlag = false;
        }
    } else if (pos < At(mPagePos, axis) + At(MinPos, axis) - mEndPosHysterese) {
        mPageCountUpFlag = false;
        end = true;
    }
    // Tested after a flip back, from the page that is current now.
    const float ahead = inv ? cur - 1.f : cur + 1.f;
    if (exists(ahead)) {
        if (pos > At(mPagePos, axis) + At(MaxPos, axis) + size / 2.f + mEndPosHysterese) {
            At(mPagePos, axis) += size;
            cur = ahead;
            --mPageCounter;
            mPageCountUpFlag = true;
        }
    } else if (pos > At(mPagePos, axis) + At(MaxPos, axis) + mEndPosHysterese) {
        mPageCountUpFlag = true;
        end = true;
    }
    return end;
}

bool PageMoveScript::FlipTest(Vector3 pos)
{
    bool end = false;
    if (XFlipMode)
        end = FlipTestAxis(0, pos.x) || end;
    // The call stands left of the ||, since it must run for y even when x is already at its end.
    if (YFlipMode)
        end = FlipTestAxis(1, pos.y) || end;
    if (end)
        mPageCounter = 0;
    return end;
}

void PageMoveScript::SetPosition(Vector3 pos, Vector3 vel, bool initFlag, bool newStartPositionFlag)
{
    MaxPos.x = std::max(MaxPos.x, MinPos.x);
    MaxPos.y = std::max(MaxPos.y, MinPos.y);
    // Comes before the limits are read, since a flip shifts mPagePos and with it both of them.
    const bool endReached = FlipTest(pos);
    TransformAnimationScript* ani = mTransAni.Get();
    // A spring drives the page itself; clamping it here would cut the swing off at the limit.
    if (ani && ani->IsMovingFlag() && ani->MoveType() == TransformAnimationScript::MT_SPRING) {
        RecenterCollider();
        return;
    }
    if (initFlag) {
        pos = PagePosition();
        mStartPos = pos;
        mUseXFlag = UseXFlag;
        mUseYFlag = UseYFlag;
    }
    Vector3 requested = pos, clamped = pos;
    bool beyond[2] = {false, false};
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = At(mPagePos, axis) + At(MinPos, axis);
        const float hi = At(mPagePos, axis) + At(MaxPos, axis);
        if (!(axis == 0 ? mUseXFlag : mUseYFlag)) {
            const float held = std::clamp(At(mStartPos, axis), lo, hi);
            At(requested, axis) = At(clamped, axis) = held;
            continue;
        }
        const float r = At(pos, axis);
        At(clamped, axis) = std::clamp(r, lo, hi);
        const bool flipping = (axis == 0 ? XFlipMode : YFlipMode) && mFlipMovingFlag;
        // While pages remain to be coasted over, both limits are lifted. After the last flip only
        // the side the page comes from stays open: having flipped up at 255 to origin 500, the
        // page is still below the new lower limit and must be let through, but the upper one
        // holds.
        const bool lowExempt = flipping && (mPageCounter > 0 || mPageCountUpFlag);
        const bool highExempt = flipping && (mPageCounter > 0 || !mPageCountUpFlag);
        beyond[axis]
            = (r < lo - mEndPosHysterese && !lowExempt) || (r > hi + mEndPosHysterese && !highExempt);
    }
    requested.z = mStartPos.z;
    clamped.z = mStartPos.z;
    SetPagePosition(requested);
    if (!beyond[0] && !beyond[1]) {
        mMousePosInLimitAreaFlag = false;
    } else if (initFlag) {
        SetPagePosition(clamped);
    } else if (mMouseDownFlag) {
        mMousePosInLimitAreaFlag = true;
        Vector3 shown = requested;
        const Camera* cam = Cam();
        const Rect px = cam ? cam->PixelRect() : Rect{};
        for (int axis = 0; axis < 2; ++axis) {
            if (!beyond[axis])
                continue;
            const bool flip = axis == 0 ? XFlipMode : YFlipMode;
            // Resistance past the limit: the configured constant at an outer end, a light one
            // where a neighbouring page can still be pulled in. The floor keeps the division below
            // defined.
            float c = !flip || endReached ? At(DragOverEndPositionConstant, axis) : 0.9f;
            c = std::max(c, 0.0001f);
            const float r = At(requested, axis), k = At(clamped, axis);
            if (newStartPositionFlag) {
                // Inverse of the pull below, which shows 160 as 130 at edge 100 and factor 0.5. A
                // page pressed at 130 gives (130 - 50) / 0.5 = 160, so the drag goes on from 130
                // without a jump. A shift larger than the camera's view is refused.
                const float start = (r + k * (c - 1.f)) / c;
                const float reach = axis == 0 ? px.width : px.height;
                if (std::fabs(start - At(mStartPos, axis)) <= reach)
                    At(mStartPos, axis) = start;
            } else {
                At(shown, axis) = k + (r - k) * c;
            }
        }
        SetPagePosition(shown);
    } else {
        SetPagePosition(clamped);
        if (ani) {
            if (mMousePosInLimitAreaFlag) {
                // Released while pulled past the end: spring back from the
                // pull, starting at full deflection.
                const int axis = beyond[0] ? 0 : 1;
                ani->SpringPhase = 90.f;
                ani->SpringMaxAmp = At(requested, axis) - At(clamped, axis);
                ani->SpringDirection = axis == 0 ? Vector3{1.f, 0.f, 0.f} : Vector3{0.f, 1.f, 0.f};
                ani->Spring();
            } else {
                // A coast ran into the end: bounce with its speed.
                ani->SpringPhase = 0.f;
                // PagePosition() is already the clamped place here, not the one the animation had
                // reached, so this has to stay after the page is clamped.
                ani->SetRemainingDtime(ani->OldPosition(), PagePosition(), ani->NewPosition());
                const Vector3 springVel{beyond[0] ? vel.x : 0.f, beyond[1] ? vel.y : 0.f, vel.z};
                ani->Spring(springVel, beyond[0] ? SpringConstant.x : SpringConstant.y);
            }
        }
    }
    RecenterCollider();
}

void PageMoveScript::RecenterCollider()
{
    // Only needed when the page is this object, whose collider would travel with it. Shifting the
    // centre the other way (page at y 200, origin 0, centre -200) keeps the touch area in place.
    if (!mBoxCollider || PageObj.Get() != &GetGameObject())
        return;
    const Vector3 p = PagePosition();
    mBoxCollider->SetCenter({mOriginColliderPos.x - p.x, mOriginColliderPos.y - p.y, mOriginColliderPos.z});
}

void PageMoveScript::Forward(bool holdFlag)
{
    if (!AllowSubColliderFlag || mUpDownMessageSentFlag)
        return;
    const Camera* cam = Cam();
    if (!cam)
        return;
    // The script's own collider could take the ray before anything under it. Afterwards it goes
    // back to mEnabledFlag, not simply on.
    if (mBoxCollider)
        mBoxCollider->SetEnabled(false);
    const Vector3 f = Finger();
    const auto hit = Physics::Raycast(cam->ScreenPointToRay(f), 1000.f, static_cast<int>(cam->CullingMask()));
    if (hit && hit->gameObject) {
        const Ref<GameObject> target = hit->gameObject;
        if (SendOnPmMouseEventFlag) {
            if (holdFlag) {
                SendMessage(target, msg::OnPmMouseHold);
            } else {
                SendMessage(target, msg::OnPmMouseDown);
                SendMessage(target, msg::OnPmMouseUp);
            }
        } else {
            SendMessage(target, msg::OnMouseDown);
            SendMessage(target, msg::OnMouseUp);
        }
    }
    if (mBoxCollider)
        mBoxCollider->SetEnabled(mEnabledFlag);
    // Set even when nothing was hit; PressCoR() clears it, so a press that already sent a hold
    // sends no tap as well.
    mUpDownMessageSentFlag = true;
}

} // namespace kwo
