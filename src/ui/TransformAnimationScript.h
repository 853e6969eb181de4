// Moves one object's position over time: either straight to a target at a
// speed that can accelerate, be held between a minimum and a maximum and
// be faded in, or as a damped spring along a direction around the position
// where the spring began. It steps once per frame (or at the fixed step, or
// late in the frame) and after each step tells an object by message.
//
//   auto* ani = go->AddComponent<TransformAnimationScript>();
//   ani->LinearVelocity = 400.f;          // units per second
//   ani->SetMoveTo({100.f, 0.f, 0.f});    // starts the move, first step now
//   ani->OnTransformAniStopped = listener; // hears "OnTransformAniStopped"
//
// The first step of a move or spring runs at once, with the time the
// previous animation left over (SetRemainingDtime), and the per-frame step
// of that frame is skipped. A straight move whose speed falls to 0 stands
// still but keeps running until Stop(). The spring's offset is applied to
// the local position, whatever UseLocalPositionFlag says.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <string>

namespace kwo {

class TransformAnimationScript : public platform::Behaviour<TransformAnimationScript> {
public:
    using Vector3 = platform::Vector3;
    using ObjRef = platform::Ref<platform::GameObject>;

    enum EnumMoveType : int32_t {
        MT_UNKNOWN = 0,
        MT_TO = 1,
        MT_DISTANCE = 2,
        MT_DIRECTION = 4,
        MT_SPRING = 8
    };
    enum EnumUpdateType : int32_t { UT_NORMAL = 0, UT_FIXED = 1, UT_LATE = 2 };

    std::string Name;
    EnumUpdateType UpdateType = UT_NORMAL;
    bool IgnoreTimeScaleFlag = false;
    // The moved object; the component's own when not set at creation.
    ObjRef TransformObj;
    // Hear "OnTransformAni" after every step / "OnTransformAniStopped" when
    // the animation ends (argument: Ref<TransformAnimationScript>).
    ObjRef OnTransformAni;
    ObjRef OnTransformAniStopped;
    bool UseLocalPositionFlag = false;
    float LinearVelocity = 0.f;
    float MinLinearVelocity = 0.f;
    float MaxLinearVelocity = 100000.f;
    float LinearAcc = 0.f;
    float LinearFadeAcc = -1.f;
    float SpringMaxAmp = 100.f;
    float SpringLimitAmp = 100000.f;
    float SpringMinAmp = 0.25f;
    float SpringDuration = 1.f;
    float SpringFreq = 10.f;
    float SpringPhase = 0.f;
    Vector3 SpringDirection{0.f, 1.f, 0.f};
    KWO_SCENE_FIELDS(TransformAnimationScript, platform::Component, Name, UpdateType, IgnoreTimeScaleFlag,
        TransformObj, OnTransformAni, OnTransformAniStopped, UseLocalPositionFlag, LinearVelocity,
        MinLinearVelocity, MaxLinearVelocity, LinearAcc, LinearFadeAcc, SpringMaxAmp, SpringLimitAmp,
        SpringMinAmp, SpringDuration, SpringFreq, SpringPhase, SpringDirection)

    EnumMoveType MoveType() const { return mMoveType; }
    bool IsMovingFlag() const { return mIsMovingFlag; }
    float CurLinearVelocity() const { return mCurLinearVelocity; }
    Vector3 NewPosition() const { return mNewPosition; }
    Vector3 OldPosition() const { return mOldPosition; }
    Vector3 StartPosition() const { return mStartPosition; }
    float RemainingDtime() const { return mRemainingDtime; }

    Vector3 MoveTo() const { return mMoveTo; }
    void SetMoveTo(Vector3 target);
    void SetMoveToX(float x);
    void SetMoveToY(float y);
    void SetMoveToZ(float z);
    Vector3 MoveDistance() const { return mMoveDistance; }
    void SetMoveDistance(Vector3 offset);

    // A spring from the public spring settings.
    void Spring();
    // A spring whose amplitude holds the kinetic energy of a unit mass at
    // that velocity, along the velocity's direction.
    void Spring(Vector3 velocity, float springConstant);

    // The time a step left unused, for the first step of the next
    // animation: the share of the way from start to end still ahead of
    // cur, of a smoothed frame.
    void SetRemainingDtime(Vector3 startPosition, Vector3 curPosition, Vector3 endPosition);
    void SetRemainingDtime(float remainingDtime);

    void Stop();

    // One step of dt seconds (the frame passes call it).
    void UpdateSub(float dt);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    Vector3 Position() const;
    void SetPosition(Vector3 p);
    platform::Transform* Moved() const;
    void StartMove(Vector3 value);
    void SpringInit();
    void FirstStep();
    void StepMove(float dt, Vector3 c);
    void StepSpring(float dt);
    float FrameTime() const;

    bool mIsMovingFlag = false;
    float mCurLinearVelocity = 0.f;
    EnumMoveType mMoveType = MT_UNKNOWN;
    Vector3 mMoveTo;
    Vector3 mMoveDistance;
    Vector3 mOldPosition;
    Vector3 mNewPosition;
    Vector3 mStartPosition;
    Vector3 mCurPosition;
    float mSpringTime = 0.f;
    float mSpringDuration = 0.f;
    Vector3 mSpringDirection;
    float mCurSpringMaxAmp = 0.f;
    float mSpringPhase = 0.f;
    float mSpringFreq = 0.f;
    Vector3 mSpringPosition;
    float mRemainingDtime = 0.f;
    int64_t mStartFrameCount = -1;
};

} // namespace kwo
