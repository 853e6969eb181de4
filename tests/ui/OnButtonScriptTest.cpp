/*
 * Checks how a button turns touches, a key or a direct call into messages for its target objects,
 * and what locks, holding, forwarding and sliding do to those messages. A MessageLog on the target
 * records what arrives, so the tests drive input through the scene s and then compare the number
 * and the flags of the records. Sent() grows over a whole test, so later expected counts include
 * the earlier messages. Direct calls to a button are made inside a MakeCurrent scope, which closes
 * before more input is driven.
 */
#include "ui/OnButtonScript.h"
#include "MessageLog.h"
#include "TouchScene.h"

#include <gtest/gtest.h>

namespace kwo {
namespace {

using namespace platform;
using namespace kwo::testing;

class ButtonTest : public TouchSceneTest {
protected:
    void Build() override
    {
        mTarget = GameObject::Create("Target")->AddComponent<MessageLog>();
        auto go = TouchScene::Box("Button", {0.f, 0.f, 0.f}, {200.f, 200.f});
        mButton = go->AddComponent<OnButtonScript>();
        mButton->OnButtonObj.push_back(Ref<GameObject>(&mTarget->GetGameObject()));
        mButton->ButtonName = "Ok";
        // Both buttons report to the same target, so Sent() counts the messages of either one. The
        // boxes span y -100..100 and -500..-300 and do not overlap, so a tap hits just one of
        // them.
        auto other = TouchScene::Box("Other", {0.f, -400.f, 0.f}, {200.f, 200.f});
        mOther = other->AddComponent<OnButtonScript>();
        mOther->IgnoreLockAllFlag = true;
        mOther->OnButtonObj.push_back(Ref<GameObject>(&mTarget->GetGameObject()));
    }
    void Tap(Vector2 at)
    {
        s.Down(at);
        s.Up(at);
    }
    size_t Sent() const { return mTarget->mButtons.size(); }

    MessageLog* mTarget = nullptr;
    OnButtonScript* mButton = nullptr;
    OnButtonScript* mOther = nullptr;
};

TEST_F(ButtonTest, ATapSendsPressThenReleaseToTheTargets)
{
    Tap({0.f, 0.f});
    ASSERT_EQ(Sent(), 2u);
    EXPECT_TRUE(mTarget->mButtons[0].pressed);
    EXPECT_FALSE(mTarget->mButtons[1].pressed);
    EXPECT_FALSE(mTarget->mButtons[1].exit);
}

TEST_F(ButtonTest, DraggingOffAPlainButtonReleasesItAsAnExit)
{
    s.Down({0.f, 0.f});
    // The box ends at y = 100, so this move leaves it. The release is sent here, marked as an
    // exit, and lifting the finger later must not send a second one.
    s.Move({0.f, 300.f});
    ASSERT_EQ(Sent(), 2u);
    EXPECT_FALSE(mTarget->mButtons[1].pressed);
    EXPECT_TRUE(mTarget->mButtons[1].exit);
    s.Up({0.f, 300.f});
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(ButtonTest, LocksKeepButtonsSilentOneByOneAllAtOnceAndUntilResume)
{
    {
        auto scope = s.h.MakeCurrent();
        mButton->Lock(true, false);
    }
    Tap({0.f, 0.f});
    EXPECT_EQ(Sent(), 0u);
    EXPECT_FALSE(mButton->ButtonPressedFlag);
    {
        auto scope = s.h.MakeCurrent();
        // The button's own lock is lifted first, so the silence that follows comes from the global
        // lock alone.
        mButton->Lock(false, false);
        OnButtonScript::LockAll(true, true);
    }
    Tap({0.f, 0.f});
    EXPECT_EQ(Sent(), 0u);
    // A button that ignores the global lock still works.
    Tap({0.f, -400.f});
    EXPECT_EQ(Sent(), 2u);
    // The lock lasts until the app returns from the background.
    s.h.Background();
    s.h.Foreground();
    {
        auto scope = s.h.MakeCurrent();
        // LockAll is not called again to unlock: the trip to the background and back has ended the
        // lock by itself.
        EXPECT_FALSE(OnButtonScript::IsLockedAll());
    }
    s.h.StepSeconds(0.6); // touches right after a resume do not count
    Tap({0.f, 0.f});
    EXPECT_EQ(Sent(), 4u);
}

TEST_F(ButtonTest, ALockThatComesDuringThePressSilencesTheRelease)
{
    s.Down({0.f, 0.f});
    EXPECT_EQ(Sent(), 1u);
    {
        auto scope = s.h.MakeCurrent();
        mButton->Lock(true, false);
    }
    s.Up({0.f, 0.f});
    // Still just the press: the lock swallows the release message, yet the pressed state is
    // cleared, so the button is not left stuck down.
    EXPECT_EQ(Sent(), 1u);
    EXPECT_FALSE(mButton->ButtonPressedFlag);
}

TEST_F(ButtonTest, AHeldButtonRepeatsEveryFrameAfterItsHeldTime)
{
    {
        auto scope = s.h.MakeCurrent();
        mButton->ButtonHeldTime = 0.5f;
    }
    s.Down({0.f, 0.f});
    s.h.StepSeconds(0.45, 0.05f);
    EXPECT_EQ(Sent(), 1u);
    // 0.45 + 0.25 = 0.70 s in frames of 0.05, so several frames fall past the held time of 0.5 s
    // and send one message apiece. Sent() - 1 leaves out the press at index 0.
    s.h.StepSeconds(0.25, 0.05f);
    const size_t held = Sent() - 1;
    EXPECT_GE(held, 3u);
    for (size_t i = 1; i < Sent(); ++i)
        EXPECT_TRUE(mTarget->mButtons[i].held);
    s.h.Step(1, 0.05f);
    // The press, the repeats counted so far, and one more for this single frame.
    EXPECT_EQ(Sent(), held + 2);
    s.Up({0.f, 0.f});
    EXPECT_FALSE(mTarget->mButtons.back().held);
    const size_t after = Sent();
    s.h.StepSeconds(0.3, 0.05f);
    EXPECT_EQ(Sent(), after);
}

TEST_F(ButtonTest, TheKeyPressesAndPressButtonTaps)
{
    {
        auto scope = s.h.MakeCurrent();
        mButton->Key = Key::Return;
    }
    s.h.PressEnter();
    EXPECT_EQ(Sent(), 2u);
    {
        auto scope = s.h.MakeCurrent();
        // No Step follows, so the press and the release are both sent within the call itself.
        mButton->PressButton();
    }
    EXPECT_EQ(Sent(), 4u);
}

TEST_F(ButtonTest, ForwardingCopiesTheOtherButtonsStateIntoItsOwnMessage)
{
    MessageLog* relayTarget = nullptr;
    {
        auto scope = s.h.MakeCurrent();
        Scene::LoadScope load(s.h.GetScene());
        relayTarget = GameObject::Create("RelayTarget")->AddComponent<MessageLog>();
        auto relay = GameObject::Create("Relay");
        auto* r = relay->AddComponent<OnButtonScript>();
        r->EnableOnButtonForwardingFlag = true;
        r->OnButtonFunction = "OnButton";
        r->OnButtonObj.push_back(Ref<GameObject>(&relayTarget->GetGameObject()));
        // Messages go from mButton to the relay and on to relayTarget. The relay is given no touch
        // box, so what relayTarget records has come through mButton.
        mButton->OnButtonObj.push_back(relay);
    }
    s.h.Step();
    Tap({0.f, 0.f});
    ASSERT_EQ(relayTarget->mButtons.size(), 2u);
    EXPECT_TRUE(relayTarget->mButtons[0].pressed);
    EXPECT_FALSE(relayTarget->mButtons[1].pressed);
}

class SlideTest : public TouchSceneTest {
protected:
    void Build() override
    {
        mTarget = GameObject::Create("Target")->AddComponent<MessageLog>();
        auto go = TouchScene::Box("Slider", {-300.f, 0.f, 0.f}, {160.f, 160.f});
        mHint = GameObject::Create("Hint");
        mHint->GetTransform().SetLocalPosition({-300.f, 0.f, 0.f});
        mSlider = go->AddComponent<OnButtonScript>();
        mSlider->EnableSlideButtonFlag = true;
        // The path is 600 long, from the object's place in the scene at x = -300 to x = 300. The
        // begin is not set here, yet both the easing and the reset lead back to it.
        mSlider->SlideEnd = {300.f, 0.f, 0.f};
        mSlider->SlideEffectObject = mHint;
        mSlider->OnButtonObj.push_back(Ref<GameObject>(&mTarget->GetGameObject()));
    }
    float X() { return mSlider->GetTransform().LocalPosition().x; }

    MessageLog* mTarget = nullptr;
    OnButtonScript* mSlider = nullptr;
    Ref<GameObject> mHint;
};

TEST_F(SlideTest, ReleasedBeforeTheEndItEasesBackHalvingTheDistanceEachFrame)
{
    s.Down({-300.f, 0.f});
    s.Drag({-300.f, 0.f}, {-100.f, 40.f}, 4);
    EXPECT_NEAR(X(), -100.f, 1e-3f);
    EXPECT_EQ(mSlider->GetTransform().LocalPosition().y, 0.f); // held on its path
    s.Up({-100.f, 40.f});
    ASSERT_EQ(mTarget->mButtons.size(), 2u);
    EXPECT_FALSE(mTarget->mButtons[1].slideOn);
    // Measured after the release, so the check holds whether or not the frame of Up has already
    // moved the slider. With at most 200 left, 21 halvings leave about 0.0001, far inside the 0.1
    // tolerance below.
    const float d0 = X() + 300.f;
    s.h.Step();
    EXPECT_NEAR(X() + 300.f, d0 * 0.5f, 1e-3f);
    s.h.Step(20);
    EXPECT_TRUE(mSlider->SliderAtBeginPosFlag());
    EXPECT_NEAR(X(), -300.f, 0.1f);
}

TEST_F(SlideTest, ReleasedAtTheEndItStaysThereAndSaysSo)
{
    s.Down({-300.f, 0.f});
    // The finger goes on to x = 400 while the slider stops at 300, where its box reaches only to
    // 380.
    s.Drag({-300.f, 0.f}, {400.f, 0.f}, 6);
    EXPECT_NEAR(X(), 300.f, 1e-3f); // stops at the end of its path
    s.Up({400.f, 0.f});
    // The finger left the slider past its end: released a frame later.
    s.h.Step(2);
    ASSERT_EQ(mTarget->mButtons.size(), 2u);
    EXPECT_TRUE(mTarget->mButtons[1].slideOn);
    s.h.Step(20);
    EXPECT_NEAR(X(), 300.f, 1e-3f);
    {
        auto scope = s.h.MakeCurrent();
        // The reset takes effect at once: position and flag are read with no frame in between.
        mSlider->ResetSlideButton();
    }
    EXPECT_NEAR(X(), -300.f, 1e-3f);
    EXPECT_FALSE(mSlider->SlideButtonOnFlag);
}

TEST_F(SlideTest, TheHintRunsAlongThePathWhileTheSliderRests)
{
    // Hidden for the first second.
    s.h.StepSeconds(0.3, 0.01f);
    EXPECT_FALSE(mHint->ActiveSelf());
    float lastX = -1e9f;
    bool seen = false, moved = true;
    // These two seconds must hold no more than one run of the hint: a second one would start again
    // at a smaller x and turn moved false.
    for (int i = 0; i < 200; ++i) {
        s.h.Step(1, 0.01f);
        if (!mHint->ActiveSelf())
            continue;
        const float x = mHint->GetTransform().LocalPosition().x;
        moved = moved && x >= lastX;
        lastX = x;
        seen = true;
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(moved);
    EXPECT_NEAR(lastX, 300.f, 1e-2f); // the whole path, in 25 moves
    // Then it pauses two seconds, hidden.
    s.h.StepSeconds(0.5, 0.01f);
    // Checked 0.3 + 2.0 + 0.5 = 2.8 s in, still inside the pause after the run.
    EXPECT_FALSE(mHint->ActiveSelf());
}

} // namespace
} // namespace kwo
