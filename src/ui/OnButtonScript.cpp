/*
 * Turns pointer and key events on a scene object into messages to a list of targets. The message
 * handlers and the key test in Update() go through MouseDown(), MouseUp() or MouseExit(), which
 * set the public state flags before they call Send(), so receivers can read the flags from the
 * button they get. Update() also moves a slide button along its path, carries out a delayed
 * release and advances the coroutines for held messages and the slide hint. Awake() has to record
 * the start position before a reset or a slide uses it.
 */
#include "ui/OnButtonScript.h"

#include "platform/base/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSeconds.h"
#include "ui/Messages.h"

#include <algorithm>
#include <limits>

namespace kwo {

using namespace platform;

OnButtonScript::OnButtonScript() = default;

void OnButtonScript::RegisterMessages(MessageTable<OnButtonScript>& t)
{
    t.Add(msg::OnMouseDown, &OnButtonScript::OnMouseDown);
    t.Add(msg::OnMouseUp, &OnButtonScript::OnMouseUp);
    t.Add(msg::OnPmMouseDown, &OnButtonScript::OnPmMouseDown);
    t.Add(msg::OnPmMouseUp, &OnButtonScript::OnPmMouseUp);
    t.Add(msg::OnMouseExit, &OnButtonScript::OnMouseExit);
    t.Add(msg::OnMouseEnter, &OnButtonScript::OnMouseEnter);
    t.Add(msg::OnButton, &OnButtonScript::OnButton);
}

void OnButtonScript::Awake()
{
    msScriptObjs.Value().push_back(Ref<OnButtonScript>(this));
    mSlideBegin = GetTransform().LocalPosition();
    mSlideVector = SlideEnd - mSlideBegin;
}

void OnButtonScript::Start()
{
    if (OnButtonObj.empty())
        OnButtonObj.push_back(Ref<GameObject>(&GetGameObject()));
}

void OnButtonScript::OnEnable()
{
    ResetSlideButton();
    // A hint left from an earlier enable is stopped first, or two loops would move the same effect
    // object.
    mCors->StopCoroutine(mHintCorp);
    mHintCorp = mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<OnButtonScript>(this), &OnButtonScript::SlideHintCoR));
}

void OnButtonScript::OnDestroy()
{
    auto& list = msScriptObjs.Value();
    std::erase_if(list, [this](const Ref<OnButtonScript>& r) { return !r || r.Get() == this; });
    mCors->Stop();
}

void OnButtonScript::OnApplicationPause(bool paused)
{
    if (paused)
        return;
    // The flag is shared by the app's buttons, so the first one to get the resume lifts the lock
    // for the rest.
    if (msLockAllAsLongAsAppPausedFlag) {
        msLockAllFlag = false;
        msLockAllAsLongAsAppPausedFlag = false;
    }
    if (mLockAsLongAsAppPausedFlag) {
        mLockFlag = false;
        mLockAsLongAsAppPausedFlag = false;
    }
    ResetSlideButton();
}

void OnButtonScript::LockAll(bool lockFlag, bool lockAsLongAsAppPausedFlag)
{
    msLockAllFlag = lockFlag;
    msLockAllAsLongAsAppPausedFlag = lockAsLongAsAppPausedFlag;
}

void OnButtonScript::Lock(bool lockFlag, bool lockAsLongAsAppPausedFlag)
{
    mLockFlag = lockFlag;
    mLockAsLongAsAppPausedFlag = lockAsLongAsAppPausedFlag;
}

bool OnButtonScript::Locked() const
{
    return mLockFlag || (msLockAllFlag && !IgnoreLockAllFlag);
}

void OnButtonScript::PressButton()
{
    MouseDown();
    MouseUp();
}

void OnButtonScript::ResetSlideButton()
{
    if (!EnableSlideButtonFlag)
        return;
    mSliderAtBeginPosFlag = true;
    SlideButtonOnFlag = false;
    GetTransform().SetLocalPosition(mSlideBegin);
}

void OnButtonScript::OnMouseDown()
{
    if (!PageMoveScriptFlag)
        MouseDown();
}

void OnButtonScript::OnMouseUp()
{
    if (!PageMoveScriptFlag)
        MouseUp();
}

void OnButtonScript::OnPmMouseDown()
{
    if (PageMoveScriptFlag)
        MouseDown();
}

void OnButtonScript::OnPmMouseUp()
{
    if (PageMoveScriptFlag)
        MouseUp();
}

void OnButtonScript::OnMouseExit()
{
    if (!PageMoveScriptFlag)
        MouseExit();
}

void OnButtonScript::OnMouseEnter()
{
    // Coming back cancels the release that MouseExit() scheduled for a slide button.
    if (!PageMoveScriptFlag)
        mOnMouseExitFrameCount = -1;
}

void OnButtonScript::OnButton(Ref<OnButtonScript> button)
{
    OnButtonScript* other = button.Get();
    // The default target is the button's own object, so with forwarding on and no test for itself,
    // Send() would call back here without end.
    if (!other || other == this || !EnableOnButtonForwardingFlag)
        return;
    ButtonPressedFlag = other->ButtonPressedFlag;
    ButtonHeldFlag = other->ButtonHeldFlag;
    ButtonExitFlag = other->ButtonExitFlag;
    SlideButtonOnFlag = other->SlideButtonOnFlag;
    Send();
}

void OnButtonScript::Send()
{
    // A receiver may destroy this button or change the list: send to a copy.
    const std::vector<ObjRef> targets = OnButtonObj;
    const std::string message = OnButtonFunction;
    // The reference turns empty when a receiver destroys the button, and the remaining targets are
    // then skipped.
    const Ref<OnButtonScript> self(this);
    for (const ObjRef& target : targets) {
        if (!self)
            return;
        SendMessage(target, message, self);
    }
}

Vector3 OnButtonScript::PointerWorld() const
{
    const Vector2 screen = mPointerSeenFlag ? mLastPointer : Input::MousePosition();
    const Camera* cam = Camera::Main();
    if (!cam)
        return {};
    Vector3 p = cam->ScreenToWorldPoint({screen.x, screen.y, 0.f});
    const Vector3 scale = GetTransform().LossyScale();
    if (scale.x > 0.f)
        p.x /= scale.x;
    if (scale.y > 0.f)
        p.y /= scale.y;
    return p;
}

void OnButtonScript::MouseDown()
{
    if (Locked())
        return;
    // Taken here too, since this message can come before Update() has stored the new touch.
    if (Input::TouchCount() > 0) {
        mLastPointer = Input::GetTouch(0).position;
        mPointerSeenFlag = true;
    }
    ButtonPressedFlag = true;
    ButtonExitFlag = false;
    if (ButtonHeldTime > 0.f) {
        mCors->StopCoroutine(mHeldCorp);
        mHeldCorp
            = mCors->StartCoroutine(CoroutineBody::Bind(Ref<OnButtonScript>(this), &OnButtonScript::HeldCoR));
    }
    const Ref<OnButtonScript> self(this);
    Send();
    if (self && EnableSlideButtonFlag)
        mMouseStart = PointerWorld();
}

void OnButtonScript::MouseUp()
{
    const bool wasPressed = ButtonPressedFlag;
    ButtonHeldFlag = false;
    mOnMouseExitFrameCount = -1;
    if (!wasPressed)
        return;
    // Cleared before the lock test, so a button locked in mid-press still ends its press, only
    // without a message.
    ButtonPressedFlag = false;
    if (Locked())
        return;
    Send();
}

void OnButtonScript::MouseExit()
{
    if (EnableSlideButtonFlag) {
        // A finger can outrun the moving button for a moment, so the release waits: after an exit
        // in frame 100, Update() releases in frame 102 unless OnMouseEnter() comes first.
        mOnMouseExitFrameCount = static_cast<int32_t>(Time::FrameCount());
        return;
    }
    if (!ButtonPressedFlag)
        return;
    ButtonExitFlag = true;
    MouseUp();
}

CorRunner OnButtonScript::HeldCoR()
{
    const double t0 = Time::RealtimeSinceStartup();
    for (;;) {
        if (!ButtonPressedFlag)
            co_return;
        // With a ButtonHeldTime of 0.5 nothing is sent for the first half second of real time,
        // then one message per frame until the release or a lock.
        if (Time::RealtimeSinceStartup() - t0 <= ButtonHeldTime) {
            co_yield nullptr;
            continue;
        }
        if (Locked())
            co_return;
        ButtonHeldFlag = true;
        Send();
        co_yield nullptr;
    }
}

CorRunner OnButtonScript::SlideHintCoR()
{
    if (SlideEffectObject)
        SlideEffectObject->SetActive(false);
    co_yield nullptr;
    if (!SlideEffectObject)
        co_return;
    SlideEffectObject->SetActive(false);
    co_yield std::make_shared<YIWaitForSeconds>(1.f);
    for (;;) {
        if (!SlideEffectObject || !EnableSlideButtonFlag || !mSliderAtBeginPosFlag) {
            co_yield nullptr;
            continue;
        }
        SlideEffectObject->GetTransform().SetLocalPosition(mSlideBegin);
        SlideEffectObject->SetActive(true);
        // A path of 100 is covered in 25 steps of 4, about 0.83 s in all. The checks repeat in
        // each step because the effect object can go away, or the user can start to slide, during
        // the waits.
        for (int i = 0; i < 25; ++i) {
            if (SlideEffectObject && mSliderAtBeginPosFlag) {
                Transform& t = SlideEffectObject->GetTransform();
                t.SetLocalPosition(t.LocalPosition() + mSlideVector / 25.f);
            }
            co_yield std::make_shared<YIWaitForSeconds>(0.033333f);
        }
        if (SlideEffectObject)
            SlideEffectObject->SetActive(false);
        co_yield std::make_shared<YIWaitForSeconds>(2.f);
        co_yield nullptr;
    }
}

void OnButtonScript::Update()
{
    // The finger's last place stands for the pointer once it is lifted.
    if (Input::TouchCount() > 0) {
        mLastPointer = Input::GetTouch(0).position;
        mPointerSeenFlag = true;
    }
    if (Key != platform::Key::None) {
        if (Input::GetKeyDown(Key))
            MouseDown();
        else if (Input::GetKeyUp(Key))
            MouseUp();
    }
    if (EnableSlideButtonFlag) {
        Transform& t = GetTransform();
        if (ButtonPressedFlag) {
            mSliderAtBeginPosFlag = false;
            const Vector3 p = PointerWorld();
            const Vector3 v = mSlideVector;
            const float c = v.SqrMagnitude();
            Vector3 q;
            // Projects the finger's movement onto the path: on a path (100, 0, 0) a move of (30,
            // 40, 0) gives q = (30, 0, 0). A path of almost no length skips the division.
            if (c >= std::numeric_limits<float>::epsilon())
                q = v * (Vector3::Dot(p - mMouseStart, v) / c);
            if (Vector3::Dot(q, v) < 0.f)
                q = {};
            // Compares squared lengths: a move of 120 on that path gives 14400 against 10000, so
            // the button is on and rests exactly at the end. Pulling back before the release turns
            // it off again.
            SlideButtonOnFlag = c <= q.SqrMagnitude();
            t.SetLocalPosition(mSlideBegin + (SlideButtonOnFlag ? v : q));
        } else if (!SlideButtonOnFlag && !mSliderAtBeginPosFlag) {
            // Halves the remaining distance per frame: from 40 away it takes nine frames to get
            // under 0.1, and only then may the hint run again.
            const Vector3 pos = mSlideBegin + (t.LocalPosition() - mSlideBegin) * 0.5f;
            t.SetLocalPosition(pos);
            if ((pos - mSlideBegin).Magnitude() < 0.1f)
                mSliderAtBeginPosFlag = true;
        }
    }
    if (mOnMouseExitFrameCount > 0 && Time::FrameCount() - mOnMouseExitFrameCount > 1)
        MouseUp();
    mCors->Update(kwo::UpdateType::NORMAL);
}

} // namespace kwo
