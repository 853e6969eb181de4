// A button on an object of the scene (not a UI control): pointer messages
// on the object — the touch emulation's "OnMouseDown"/"OnMouseUp"/
// "OnMouseExit", or the page mover's forwarded "OnPmMouseDown"/
// "OnPmMouseUp" with PageMoveScriptFlag — become button messages sent to
// the targets in OnButtonObj (the button's own object when the list is
// empty): one at press, one at release, and with ButtonHeldTime > 0 one
// every frame while held longer than that. Receivers read the state from
// the button they are handed (Ref<OnButtonScript>): ButtonPressedFlag is
// true at the press, false at the release, where ButtonExitFlag says the
// finger left the object and SlideButtonOnFlag that a slide reached its end.
//
// A slide-to-confirm button (EnableSlideButtonFlag) follows the finger
// along the path from where it stands to SlideEnd, stays at the end once it
// got there, eases back otherwise, and runs SlideEffectObject along the
// path as a hint while it rests at its start.
//
// Buttons are locked one by one (Lock) or all at once (LockAll), for good
// or until the app comes back from the background. A locked button sends
// nothing.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Input.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwo {

class OnButtonScript : public platform::Behaviour<OnButtonScript> {
public:
    using Vector3 = platform::Vector3;
    using ObjRef = platform::Ref<platform::GameObject>;

    std::vector<ObjRef> OnButtonObj;
    std::string ButtonName;
    std::string OnButtonFunction = "OnButton";
    ObjRef UserObject;
    float ButtonHeldTime = 0.f;
    bool EnableSlideButtonFlag = false;
    ObjRef SlideEffectObject;
    Vector3 SlideEnd;
    bool EnableOnButtonForwardingFlag = false;
    bool ButtonPressedFlag = false;
    bool ButtonHeldFlag = false;
    bool ButtonExitFlag = false;
    bool IgnoreLockAllFlag = false;
    bool SlideButtonOnFlag = false;
    bool PageMoveScriptFlag = false;
    platform::Key Key = platform::Key::None;
    KWO_SCENE_FIELDS(OnButtonScript, platform::Component, OnButtonObj, ButtonName, OnButtonFunction,
        UserObject, ButtonHeldTime, EnableSlideButtonFlag, SlideEffectObject, SlideEnd,
        EnableOnButtonForwardingFlag, ButtonPressedFlag, ButtonHeldFlag, ButtonExitFlag, IgnoreLockAllFlag,
        SlideButtonOnFlag, PageMoveScriptFlag, Key)

    OnButtonScript();

    static void LockAll(bool lockFlag, bool lockAsLongAsAppPausedFlag);
    static bool IsLockedAll() { return msLockAllFlag; }
    // The live buttons of the current app.
    static const std::vector<platform::Ref<OnButtonScript>>& ScriptObjs() { return msScriptObjs; }
    void Lock(bool lockFlag, bool lockAsLongAsAppPausedFlag);
    bool IsLocked() const { return mLockFlag; }
    // A press followed at once by a release, as a tap.
    void PressButton();
    void ResetSlideButton();
    bool SliderAtBeginPosFlag() const { return mSliderAtBeginPosFlag; }

    void OnMouseDown();
    void OnMouseUp();
    void OnPmMouseDown();
    void OnPmMouseUp();
    void OnMouseExit();
    void OnMouseEnter();
    void OnButton(platform::Ref<OnButtonScript> button);
    static void RegisterMessages(platform::MessageTable<OnButtonScript>& t);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    bool Locked() const;
    void MouseDown();
    void MouseUp();
    void MouseExit();
    void Send();
    Vector3 PointerWorld() const;
    CorRunner HeldCoR();
    CorRunner SlideHintCoR();

    static inline platform::PerApp<std::vector<platform::Ref<OnButtonScript>>> msScriptObjs;
    static inline platform::PerApp<bool> msLockAllFlag;
    static inline platform::PerApp<bool> msLockAllAsLongAsAppPausedFlag;

    OwnedScheduler mCors;
    CorpPtr mHeldCorp;
    CorpPtr mHintCorp;
    bool mLockFlag = false;
    bool mLockAsLongAsAppPausedFlag = false;
    Vector3 mSlideBegin;
    Vector3 mSlideVector;
    Vector3 mMouseStart;
    int32_t mOnMouseExitFrameCount = -1;
    bool mSliderAtBeginPosFlag = true;
    platform::Vector2 mLastPointer;
    bool mPointerSeenFlag = false;
};

} // namespace kwo
