/*
 * Moves an object's transform either in a straight line to a target or as a decaying oscillation
 * around where it stands. A start method records the state and at once runs a first step, fed with
 * time left over from an earlier move; after that, the one frame callback chosen by UpdateType
 * drives the stepping. Each step reads the position afresh, moves the object and then sends a
 * message, followed by a stopped message if the motion has ended. Leftover time lasts only until
 * the next step begins, so a follow-up move has to start before then, for example from one of
 * those messages.
 */
#include "ui/TransformAnimationScript.h"

#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "ui/Messages.h"

#include <cmath>
#include <numbers>

namespace kwo {

using namespace platform;

namespace {

constexpr float kTinyDistance = 0.00001f;

// The threshold avoids dividing by a length near zero; a vector that short gives no direction at
// all.
Vector3 UnitOrZero(Vector3 v)
{
    const float len = v.Magnitude();
    return len > kTinyDistance ? v / len : Vector3{};
}

// The decay time constant that takes the envelope from `amp` to `minAmp`
// in `duration` seconds.
float DecayTime(float duration, float minAmp, float amp)
{
    // Solves amp * exp(-duration / T) = minAmp for T. With duration 2, amp 1 and minAmp 0.01, the
    // logarithm is about -4.605 and T about 0.434 s. Zero amplitude has no logarithm to take, and
    // StepSpring reads a T of 0 as no oscillation.
    if (amp == 0.f)
        return 0.f;
    return -duration / std::log(minAmp / std::fabs(amp));
}

} // namespace

void TransformAnimationScript::Awake()
{
    if (!TransformObj)
        TransformObj = Ref<GameObject>(&GetGameObject());
}

// Null when there is no object to move, so callers must check the result.
Transform* TransformAnimationScript::Moved() const
{
    return TransformObj ? &TransformObj->GetTransform() : nullptr;
}

Vector3 TransformAnimationScript::Position() const
{
    Transform* t = Moved();
    if (!t)
        return {};
    return UseLocalPositionFlag ? t->LocalPosition() : t->Position();
}

void TransformAnimationScript::SetPosition(Vector3 p)
{
    Transform* t = Moved();
    if (!t)
        return;
    if (UseLocalPositionFlag)
        t->SetLocalPosition(p);
    else
        t->SetPosition(p);
}

float TransformAnimationScript::FrameTime() const
{
    return IgnoreTimeScaleFlag ? Time::UnscaledDeltaTime() : Time::SmoothDeltaTime();
}

void TransformAnimationScript::Update()
{
    if (UpdateType == UT_NORMAL)
        UpdateSub(FrameTime());
}

void TransformAnimationScript::LateUpdate()
{
    if (UpdateType == UT_LATE)
        UpdateSub(FrameTime());
}

void TransformAnimationScript::FixedUpdate()
{
    // Uses the fixed step directly, so IgnoreTimeScaleFlag has no effect in this mode.
    if (UpdateType == UT_FIXED)
        UpdateSub(Time::FixedDeltaTime());
}

void TransformAnimationScript::SetMoveTo(Vector3 target)
{
    StartMove(target);
}

void TransformAnimationScript::SetMoveToX(float x)
{
    Vector3 p = Position();
    p.x = x;
    StartMove(p);
}

void TransformAnimationScript::SetMoveToY(float y)
{
    Vector3 p = Position();
    p.y = y;
    StartMove(p);
}

void TransformAnimationScript::SetMoveToZ(float z)
{
    Vector3 p = Position();
    p.z = z;
    StartMove(p);
}

void TransformAnimationScript::SetMoveDistance(Vector3 offset)
{
    // Marks the value as an offset for this one start: from x = 3 an offset of 5 gives the target
    // 8. StartMove then sets the type back to MT_TO, so later targets are absolute again.
    mMoveType = MT_DISTANCE;
    StartMove(offset);
}

void TransformAnimationScript::StartMove(Vector3 value)
{
    const Vector3 c = Position();
    mStartPosition = c;
    mCurPosition = c;
    const Vector3 target = mMoveType == MT_DISTANCE ? value + c : value;
    mMoveTo = target;
    mMoveDistance = target - c;
    mMoveType = MT_TO;
    mIsMovingFlag = true;
    FirstStep();
}

void TransformAnimationScript::FirstStep()
{
    // Lifts the same-frame guard in UpdateSub so that this step runs. Setting the frame count
    // afterwards keeps the regular callback from stepping a second time in this frame.
    mStartFrameCount = -1;
    UpdateSub(mRemainingDtime);
    mStartFrameCount = Time::FrameCount();
}

void TransformAnimationScript::SpringInit()
{
    mMoveType = MT_SPRING;
    mStartPosition = Position();
    mSpringTime = 0.f;
    mCurSpringMaxAmp = SpringMaxAmp;
    mSpringPhase = SpringPhase * std::numbers::pi_v<float> / 180.f;
    mIsMovingFlag = true;
    SpringLimitAmp = std::fabs(SpringLimitAmp);
    mSpringDuration = DecayTime(SpringDuration, SpringMinAmp, SpringMaxAmp);
    mSpringDirection = UnitOrZero(SpringDirection);
    mSpringFreq = SpringFreq;
    mSpringPosition = {};
}

void TransformAnimationScript::Spring()
{
    SpringInit();
    FirstStep();
}

void TransformAnimationScript::Spring(Vector3 velocity, float springConstant)
{
    // Must come first: it fills amplitude, decay and direction from the fields, and the lines
    // below replace them. A speed of 4 with a constant of 2 gives sqrt(16 * 0.5 / 2) = 2.
    SpringInit();
    // A spring without stiffness would have an endless amplitude: it has none.
    const float amp = springConstant > 0.f ? std::sqrt(velocity.SqrMagnitude() * 0.5f / springConstant) : 0.f;
    mCurSpringMaxAmp = amp;
    mSpringDuration = DecayTime(SpringDuration, SpringMinAmp, amp);
    mSpringDirection = UnitOrZero(velocity);
    FirstStep();
}

void TransformAnimationScript::SetRemainingDtime(
    Vector3 startPosition, Vector3 curPosition, Vector3 endPosition)
{
    const float length = (startPosition - endPosition).Magnitude();
    if (length <= 0.f)
        return;
    // The share of the path not yet covered, applied to the frame time: 4 of 10 units covered at
    // 0.02 s leaves 0.012 s. It has to be set before the move starts, because the first step uses
    // it up.
    const float f = (length - (startPosition - curPosition).Magnitude()) / length;
    const float smooth = Time::SmoothDeltaTime();
    if (f <= 1.f && f * smooth >= 0.f)
        mRemainingDtime = f * smooth;
}

void TransformAnimationScript::SetRemainingDtime(float remainingDtime)
{
    if (remainingDtime >= 0.f)
        mRemainingDtime = remainingDtime;
}

void TransformAnimationScript::Stop()
{
    mIsMovingFlag = false;
    SendMessage(OnTransformAniStopped, msg::OnTransformAniStopped, Ref<TransformAnimationScript>(this));
}

void TransformAnimationScript::UpdateSub(float dt)
{
    mRemainingDtime = 0.f;
    if (mStartFrameCount == Time::FrameCount())
        return;
    const Vector3 c = Position();
    mCurPosition = c;
    if (!mIsMovingFlag)
        return;
    if (mMoveType == MT_TO)
        StepMove(dt, c);
    else if (mMoveType == MT_SPRING)
        StepSpring(dt);
    const Ref<TransformAnimationScript> self(this);
    SendMessage(OnTransformAni, msg::OnTransformAni, self);
    // A receiver of the step may have destroyed this component.
    if (self && !mIsMovingFlag)
        SendMessage(OnTransformAniStopped, msg::OnTransformAniStopped, self);
}

void TransformAnimationScript::StepMove(float dt, Vector3 c)
{
    LinearVelocity += LinearAcc * dt;
    if (LinearVelocity < MinLinearVelocity)
        LinearVelocity = MinLinearVelocity;
    if (LinearVelocity > MaxLinearVelocity)
        LinearVelocity = MaxLinearVelocity;
    // A negative LinearFadeAcc applies the speed at once; otherwise the current speed approaches
    // it by at most LinearFadeAcc * dt per step, without passing it.
    if (LinearFadeAcc < 0.f) {
        mCurLinearVelocity = LinearVelocity;
    } else if (mCurLinearVelocity < LinearVelocity) {
        mCurLinearVelocity = std::fmin(mCurLinearVelocity + LinearFadeAcc * dt, LinearVelocity);
    } else if (mCurLinearVelocity > LinearVelocity) {
        mCurLinearVelocity = std::fmax(mCurLinearVelocity - LinearFadeAcc * dt, LinearVelocity);
    }
    mOldPosition = c;
    const Vector3 d = UnitOrZero(mMoveTo - c);
    const float s = mCurLinearVelocity * dt;
    mNewPosition = c + d * s;
    const float r = (mMoveTo - c).Magnitude();
    if (s < r) {
        SetPosition(mNewPosition);
        return;
    }
    // Time not needed to arrive: at speed 10 and dt 0.1, s is 1; with r = 0.25 the rest is 0.075
    // s. The check avoids dividing by zero when the object already stands on the target and no
    // time has passed.
    if (s > 0.f)
        mRemainingDtime = (s - r) / s * dt;
    SetPosition(mMoveTo);
    mIsMovingFlag = false;
}

void TransformAnimationScript::StepSpring(float dt)
{
    const float t = mSpringTime + dt;
    mSpringTime = t;
    float e = 0.f, o = 0.f;
    if (mSpringDuration > 0.f) {
        e = mCurSpringMaxAmp * std::exp(-t / mSpringDuration);
        o = e * std::sin(mSpringPhase + 2.f * std::numbers::pi_v<float> * mSpringFreq * t);
    }
    if (std::fabs(o) > SpringLimitAmp) {
        // Restart at the limit, at full deflection, with the time that is left.
        mCurSpringMaxAmp = mCurSpringMaxAmp >= 0.f ? SpringLimitAmp : -SpringLimitAmp;
        mSpringDuration
            = SpringLimitAmp != 0.f ? -(SpringDuration - t) / std::log(SpringMinAmp / SpringLimitAmp) : 0.f;
        // A phase of a quarter turn makes the sine 1 at time zero, so the next step carries on
        // from the limit.
        mSpringPhase = std::numbers::pi_v<float> / 2.f;
        mSpringTime = 0.f;
        o = mCurSpringMaxAmp;
    }
    mOldPosition = Position();
    // The previous offset comes out before the new one goes in, so offsets don't add up and
    // movement from elsewhere is kept. After an offset of 3, a new one of 2 leaves the object 2
    // from its base, not 5.
    Transform* tr = Moved();
    if (tr)
        tr->SetLocalPosition(tr->LocalPosition() - mSpringPosition);
    // Tests the envelope, not the deflection, which passes through zero in every swing. On ending,
    // the offset has already been taken out, so the object is back at its base.
    if (std::fabs(e) < SpringMinAmp) {
        mIsMovingFlag = false;
        mSpringPosition = {};
    } else {
        mSpringPosition = mSpringDirection * o;
        if (tr)
            tr->SetLocalPosition(tr->LocalPosition() + mSpringPosition);
    }
    mNewPosition = Position();
    // A first step often has dt 0, which must not become a divisor.
    mCurLinearVelocity = mIsMovingFlag && dt > 0.f ? (mNewPosition - mOldPosition).Magnitude() / dt : 0.f;
}

} // namespace kwo
