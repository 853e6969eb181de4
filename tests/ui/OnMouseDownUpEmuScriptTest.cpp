/*
 * Checks the emulation that turns touches into OnMouseDown, OnMouseUp, OnMouseEnter and
 * OnMouseExit messages for the objects under the fingers. A touch is cast into the scene through a
 * camera, and HitObjects holds an entry while a pressed finger is tracked. The tests press, move
 * and lift fingers through the scene s, then compare the message names that the MessageLog on an
 * object has recorded. Names pile up in order, so an expected list is the object's full history in
 * that test.
 */
#include "MessageLog.h"
#include "TouchScene.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo {
namespace {

using namespace platform;
using namespace kwo::testing;

class EmuTest : public TouchSceneTest {
protected:
    void Build() override
    {
        // The boxes span x -400..-200 and 200..400, both with y -100..100, so a touch at x = 0 or
        // at y = 500 hits neither.
        mLeft = TouchScene::Box("Left", {-300.f, 0.f, 0.f}, {200.f, 200.f})->AddComponent<MessageLog>();
        mRight = TouchScene::Box("Right", {300.f, 0.f, 0.f}, {200.f, 200.f})->AddComponent<MessageLog>();
    }
    MessageLog* mLeft = nullptr;
    MessageLog* mRight = nullptr;
};

TEST_F(EmuTest, TwoFingersOnTwoObjectsEachGetTheirOwnDownAndUp)
{
    // Both presses are posted before a single Step, so the two fingers go down in the same frame.
    s.h.Input().PostTouchDown(1, TouchScene::Screen({-300.f, 0.f}));
    s.h.Input().PostTouchDown(2, TouchScene::Screen({300.f, 0.f}));
    s.h.Step();
    EXPECT_EQ(mLeft->mNames, Names{"OnMouseDown"});
    EXPECT_EQ(mRight->mNames, Names{"OnMouseDown"});
    s.Up({300.f, 0.f}, 2);
    EXPECT_EQ(mRight->mNames, (Names{"OnMouseDown", "OnMouseUp"}));
    EXPECT_EQ(mLeft->mNames, Names{"OnMouseDown"});
    s.Up({-300.f, 0.f}, 1);
    EXPECT_EQ(mLeft->mNames, (Names{"OnMouseDown", "OnMouseUp"}));
    EXPECT_TRUE(s.mEmu->HitObjects.empty());
}

TEST_F(EmuTest, AFingerThatLeavesAndComesBackIsTrackedAcrossObjects)
{
    s.Down({-300.f, 0.f});
    s.Move({0.f, 0.f}); // off every object
    s.Move({300.f, 0.f}); // onto the other one
    // A single move takes the finger from Right to Left, so it yields both Right's exit and Left's
    // enter.
    s.Move({-300.f, 50.f}); // straight back onto the first
    s.Up({-300.f, 50.f});
    EXPECT_EQ(mLeft->mNames, (Names{"OnMouseDown", "OnMouseExit", "OnMouseEnter", "OnMouseUp"}));
    EXPECT_EQ(mRight->mNames, (Names{"OnMouseEnter", "OnMouseExit"}));
}

TEST_F(EmuTest, AFingerThatStartsOffEveryObjectIsNotTracked)
{
    s.Down({0.f, 500.f});
    // Reaching Left now sends nothing, not even an enter: a finger is taken on by a press that
    // hits an object, not by a later move.
    s.Move({-300.f, 0.f});
    s.Up({-300.f, 0.f});
    EXPECT_TRUE(mLeft->mNames.empty());
}

TEST_F(EmuTest, TouchesInTheHalfSecondAfterAResumeAreIgnoredAndForgotten)
{
    s.Down({-300.f, 0.f});
    EXPECT_EQ(s.mEmu->HitObjects.size(), 1u);
    s.h.Background();
    s.h.Foreground();
    // The finger was not lifted; the resume itself empties the list, so no stale press is carried
    // on.
    EXPECT_TRUE(s.mEmu->HitObjects.empty());
    mLeft->Clear();
    s.Down({300.f, 0.f}, 2);
    s.Up({300.f, 0.f}, 2);
    EXPECT_TRUE(mRight->mNames.empty());
    s.h.StepSeconds(0.5);
    s.Down({300.f, 0.f}, 2);
    EXPECT_EQ(mRight->mNames, Names{"OnMouseDown"});
}

TEST_F(EmuTest, LayersOutsideTheMaskAndADisabledEmulationHearNothing)
{
    {
        auto scope = s.h.MakeCurrent();
        mLeft->GetGameObject().SetLayer(3);
        // The mask has every bit set except bit 3, Left's new layer. Touches obey the camera's
        // culling mask, so an object it does not draw cannot be touched.
        s.mCamera->GetComponent<Camera>()->SetCullingMask(~(1u << 3));
    }
    s.Down({-300.f, 0.f});
    s.Up({-300.f, 0.f});
    EXPECT_TRUE(mLeft->mNames.empty());
    {
        auto scope = s.h.MakeCurrent();
        // Left alone was moved to the masked layer, so Right's silence comes from this flag.
        s.mEmu->EnabledFlag = false;
    }
    s.Down({300.f, 0.f});
    s.Up({300.f, 0.f});
    EXPECT_TRUE(mRight->mNames.empty());
    auto scope = s.h.MakeCurrent();
    EXPECT_EQ(OnMouseDownUpEmuScript::Singleton(), s.mEmu);
}

// An object showing a second camera's picture: the hit's texture
// coordinate is cast again through that camera, and its hit counts.
TEST(EmuSecondCameraTest, AHitOnThePictureOfASecondCameraIsCastAgainThroughIt)
{
    MessageLog* screen = nullptr;
    MessageLog* farAway = nullptr;
    MessageLog* behind = nullptr;
    // The scene already has its "Camera" and "Touches" objects when this function runs, since it
    // finds them by name. It also sets the three pointers before the first touch.
    TouchScene s([&] {
        auto cam2 = GameObject::Create("Camera2");
        cam2->GetTransform().SetLocalPosition({5000.f, 100.f, -500.f});
        auto* c2 = cam2->AddComponent<Camera>();
        c2->SetOrthographicSize(200.f);
        c2->SetAspect(1.f);
        c2->SetNearClipPlane(0.f);
        c2->SetCullingMask(1u << 8);
        // The camera of the touches sees every layer but the far scene's.
        Scene::Current()->Find("Camera")->GetComponent<Camera>()->SetCullingMask(~(1u << 8));
        auto emu = Scene::Current()->Find("Touches")->GetComponent<OnMouseDownUpEmuScript>();
        emu->CameraObj2 = cam2;
        screen = TouchScene::Box("Screen", {0.f, 0.f, 0.f}, {400.f, 400.f})->AddComponent<MessageLog>();
        auto far = TouchScene::Box("Far", {5100.f, 200.f, 0.f}, {60.f, 60.f});
        far->SetLayer(8);
        farAway = far->AddComponent<MessageLog>();
        // Under the touch in the first camera's world, but not what the picture shows.
        auto b = TouchScene::Box("Behind", {0.f, 0.f, 10.f}, {400.f, 400.f});
        b->SetLayer(8);
        behind = b->AddComponent<MessageLog>();
    });
    // A quarter of the way right and up from the picture's centre is
    // (5100, 200) in the second camera's view (half height 200, square).
    s.Down({100.f, 100.f});
    s.Up({100.f, 100.f});
    // The touch lies (100 + 200) / 400 = 0.75 of the way across and up the picture. The second
    // view spans x 4800..5200 and y -100..300, which gives 4800 + 300 = 5100 and -100 + 300 = 200,
    // the centre of Far.
    EXPECT_EQ(farAway->mNames, (Names{"OnMouseDown", "OnMouseUp"}));
    EXPECT_TRUE(screen->mNames.empty());
    // Behind shares Far's layer, but the first camera masks that layer out and the second one
    // looks at x 4800..5200, far away from it.
    EXPECT_TRUE(behind->mNames.empty());
}

} // namespace
} // namespace kwo
