// Lets the user drag an object (a scrolling panel or a strip of pages)
// with a finger along x, y or both. The page follows the finger with a
// gain, resists when pulled past the ends of its range (rubber band),
// coasts after a fling with constant deceleration, springs back from the
// ends, and in flip mode moves page by page, snapping to page positions.
//
// The mover's own BoxCollider catches every touch on its area (the touch
// emulation sends it "OnMouseDown"/"OnMouseUp"/"OnMouseExit"), so it also
// tells taps from holds and forwards them to the object under the finger:
// "OnPmMouseDown"/"OnPmMouseUp"/"OnPmMouseHold" with SendOnPmMouseEventFlag,
// else "OnMouseDown"/"OnMouseUp". Coasting and bouncing are done by a
// TransformAnimationScript on the same object (added when missing).
//
// Finger positions are screen pixels; page positions are the page
// object's local position; per-axis settings are 2-vectors (x, y).
// Creation without a BoxCollider fails with "PageMoveScript needs BoxCollider!".
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <cstdint>

namespace kwo::platform {
class BoxCollider;
class Camera;
} // namespace kwo::platform

namespace kwo {

class TransformAnimationScript;

class PageMoveScript : public platform::Behaviour<PageMoveScript> {
public:
    using Vector2 = platform::Vector2;
    using Vector3 = platform::Vector3;
    using ObjRef = platform::Ref<platform::GameObject>;

    static constexpr float mEndPosHysterese = 0.00001f;

    bool UseXFlag = true;
    bool UseYFlag = true;
    bool XFlipMode = false;
    bool YFlipMode = false;
    Vector2 MinPos;
    Vector2 MaxPos;
    Vector2 Pages;
    int32_t ScreenHeight = 0;
    Vector2 PageSize;
    Vector2 CurrentPage;
    Vector2 Inertia{1.f, 1.f};
    Vector2 MaxPageScrollVel{3000.f, 3000.f};
    Vector2 PageScrollAcc{-300.f, -300.f};
    Vector2 DragOverEndPositionConstant{0.3f, 0.3f};
    Vector2 SpringConstant{100.f, 100.f};
    Vector2 SpringDuration{1.f, 1.f};
    Vector2 SpringFreq{2.f, 2.f};
    Vector2 SpringMinAmp{0.25f, 0.25f};
    Vector2 SpringLimitAmp{300.f, 300.f};
    Vector2 FlipMaxPages{1.f, 1.f};
    bool InvXPageCountFlag = false;
    bool InvYPageCountFlag = false;
    bool SetCurXPagePosFlag = false;
    bool SetCurYPagePosFlag = false;
    ObjRef PageObj;
    ObjRef CameraObj;
    bool AllowSubColliderFlag = false;
    bool SendOnPmMouseEventFlag = false;
    bool EnableHoldButtonFlag = true;
    bool EnableUpButtonFlag = true;
    float HoldButtonTime = 0.2f;
    float MaxUpButtonTime = 0.2f;
    KWO_SCENE_FIELDS(PageMoveScript, platform::Component, UseXFlag, UseYFlag, XFlipMode, YFlipMode, MinPos,
        MaxPos, Pages, ScreenHeight, PageSize, CurrentPage, Inertia, MaxPageScrollVel, PageScrollAcc,
        DragOverEndPositionConstant, SpringConstant, SpringDuration, SpringFreq, SpringMinAmp, SpringLimitAmp,
        FlipMaxPages, InvXPageCountFlag, InvYPageCountFlag, SetCurXPagePosFlag, SetCurYPagePosFlag, PageObj,
        CameraObj, AllowSubColliderFlag, SendOnPmMouseEventFlag, EnableHoldButtonFlag, EnableUpButtonFlag,
        HoldButtonTime, MaxUpButtonTime)
    KWO_STATE_REFS(PageMoveScript, mBoxCollider, mTransAni)

    PageMoveScript();

    bool EnabledFlag() const { return mEnabledFlag; }
    void SetEnabledFlag(bool enabled);

    void SetMinPosX(float minPosX, bool forceStopFlag);
    void SetMinPosY(float minPosY, bool forceStopFlag);
    void SetMaxPosX(float maxPosX, bool forceStopFlag);
    void SetMaxPosY(float maxPosY, bool forceStopFlag);
    // Ends the gesture and the animation where they are.
    void ForceStopAll();
    // Ends the gesture as a release without speed (a pulled page springs back).
    void StopAll();
    void SetCurrentPagePosition(Vector3 pagePos, bool xFlag, bool yFlag);
    // Flip mode: puts the page at CurrentPage on the flagged axes.
    void SetCurrentPagePosition(bool xFlag, bool yFlag);

    float VelocityX() const;
    float VelocityY() const;
    bool IsMouseButtonDownFlag() const { return mMouseDownFlag; }
    int32_t PagesToFlip() const { return mPageCounter; }
    Vector2 CurrentPosition() const;
    bool XcurEnabledFlag() const;
    bool YcurEnabledFlag() const;
    // Read once: reading clears them.
    bool HoldButtonFlag();
    bool UpButtonFlag();
    TransformAnimationScript* Animation() const;

    void OnMouseDown();
    void OnMouseUp();
    void OnTransformAni(platform::Ref<TransformAnimationScript> ani);

    static void RegisterMessages(platform::MessageTable<PageMoveScript>& t);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    CorRunner PressCoR();
    CorRunner VelocitySamplerCoR();
    Vector3 Finger();
    Vector3 FingerVelocity();
    Vector3 PagePosition() const;
    void SetPagePosition(Vector3 p);
    platform::Camera* Cam() const;
    float MoveFactor() const;
    void SetPosition(Vector3 pos, Vector3 vel, bool initFlag, bool newStartPositionFlag);
    bool FlipTest(Vector3 pos);
    bool FlipTestAxis(int axis, float pos);
    void RecenterCollider();
    void Forward(bool holdFlag);
    void Release();

    OwnedScheduler mCors;
    CorpPtr mOnMouseDownCorp;
    platform::Ref<platform::BoxCollider> mBoxCollider;
    platform::Ref<TransformAnimationScript> mTransAni;
    bool mMouseDownFlag = false;
    bool mMouseDownRightNowFlag = false;
    Vector3 mMouseStartPosRightNow;
    Vector3 mMouseStartPos;
    Vector3 mStartPos;
    Vector3 mOriginColliderPos;
    Vector3 mLastMousePos;
    Vector3 mLastVelMousePos0;
    double mLastVelMousePosTime0 = 0.0;
    Vector3 mLastVelMousePos1;
    double mLastVelMousePosTime1 = 0.0;
    double mLastTouchTime = 0.0;
    bool mUseXFlag = true;
    bool mUseYFlag = true;
    bool mLastUseXFlag = true;
    bool mLastUseYFlag = true;
    bool mMousePosInLimitAreaFlag = false;
    bool mPageMovedFlag = false;
    int32_t mPageCounter = 0;
    bool mPageCountUpFlag = false;
    bool mFlipMovingFlag = false;
    bool mUpDownMessageSentFlag = false;
    Vector2 mMemCurrentPage;
    Vector2 mPagePos;
    bool mHoldButtonSetFlag = false;
    bool mHoldButtonFlag = false;
    bool mUpButtonFlag = false;
    bool mEnabledFlag = true;
    float mMouseMoveFactor = 1.f;
    bool mInitializedFlag = false;
    // The finger last seen, for the moments no touch is listed any more.
    Vector3 mLastFinger;
};

} // namespace kwo
