#include "ui/PageMoveScript.h"
#include "MessageLog.h"
#include "TouchScene.h"
#include "platform/base/Log.h"
#include "ui/TransformAnimationScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kwo {
namespace {

using namespace platform;
using namespace kwo::testing;

// A vertical list 1000 units long in a screen-high window: the page may
// lie between 0 and 1000 (content pushed up), with a button on it.
class ScrollTest : public TouchSceneTest {
protected:
    void Build() override
    {
        auto page = TouchScene::Box("Page", {0.f, 0.f, 0.f}, {1080.f, 1920.f});
        // The mover's box lies in front of the content it moves.
        page->GetComponent<BoxCollider>()->SetCenter({0.f, 0.f, -10.f});
        mMover = page->AddComponent<PageMoveScript>();
        mMover->UseXFlag = false;
        mMover->MinPos = {0.f, 0.f};
        mMover->MaxPos = {0.f, 1000.f};
        mMover->AllowSubColliderFlag = true;
        mMover->SendOnPmMouseEventFlag = true;
        mRow = TouchScene::Box("Row", {0.f, 200.f, 0.f}, {1000.f, 150.f}, page)->AddComponent<MessageLog>();
    }
    float Y() { return mMover->GetTransform().LocalPosition().y; }
    TransformAnimationScript& Ani() { return *mMover->Animation(); }

    PageMoveScript* mMover = nullptr;
    MessageLog* mRow = nullptr;
};

TEST_F(ScrollTest, AShortTouchIsATapForTheObjectUnderTheFingerAndLeavesThePage)
{
    s.Down({0.f, 200.f});
    s.Move({5.f, 208.f}); // under the drag threshold
    s.Up({5.f, 208.f});
    EXPECT_EQ(mRow->mNames, (Names{"OnPmMouseDown", "OnPmMouseUp"}));
    EXPECT_FLOAT_EQ(Y(), 0.f);
    auto scope = s.h.MakeCurrent();
    EXPECT_TRUE(mMover->UpButtonFlag());
    EXPECT_FALSE(mMover->UpButtonFlag()); // reading clears it
}

TEST_F(ScrollTest, ATouchHeldStillIsOneHoldAndItsReleaseForwardsNothing)
{
    s.Down({0.f, 200.f});
    s.h.StepSeconds(0.4);
    EXPECT_EQ(mRow->mNames, Names{"OnPmMouseHold"});
    s.Up({0.f, 200.f});
    EXPECT_EQ(mRow->mNames, Names{"OnPmMouseHold"});
    EXPECT_FLOAT_EQ(Y(), 0.f);
}

TEST_F(ScrollTest, ASlowTouchThatMovesALittleIsNeitherTapNorDrag)
{
    // Past the tap's time, still under the drag threshold: a hold, no move.
    s.Down({0.f, 200.f});
    s.h.StepSeconds(0.3);
    s.Move({0.f, 210.f});
    s.Up({0.f, 210.f});
    EXPECT_EQ(mRow->mNames, Names{"OnPmMouseHold"});
    EXPECT_FLOAT_EQ(Y(), 0.f);
}

TEST_F(ScrollTest, TheDragFollowsTheFingerWithItsGainFromWhereTheThresholdWasPassed)
{
    s.Down({0.f, -400.f});
    s.Move({0.f, -380.f}); // passes the threshold: the drag starts here
    s.Drag({0.f, -380.f}, {0.f, -180.f}, 10);
    EXPECT_NEAR(Y(), 200.f * 1.3f, 1e-2f);
    EXPECT_TRUE(mRow->mNames.empty());
    // Held still before lifting: no speed, the page stays.
    s.h.StepSeconds(0.3);
    s.Up({0.f, -180.f});
    s.h.StepSeconds(0.5);
    EXPECT_NEAR(Y(), 260.f, 1e-2f);
    EXPECT_TRUE(mRow->mNames.empty());
}

TEST_F(ScrollTest, PulledPastTheEndItShowsAShareOfThePullAndSpringsBackFromIt)
{
    s.Down({0.f, 300.f});
    s.Move({0.f, 280.f});
    // 100 units of page beyond the lower end, of which 30 show.
    s.Drag({0.f, 280.f}, {0.f, 280.f - 100.f / 1.3f}, 8);
    EXPECT_NEAR(Y(), -30.f, 1e-2f);
    s.h.StepSeconds(0.3);
    s.Up({0.f, 280.f - 100.f / 1.3f});
    // The bounce starts at full deflection and settles on the end.
    EXPECT_EQ(Ani().MoveType(), TransformAnimationScript::MT_SPRING);
    EXPECT_NEAR(Y(), -30.f, 1.f);
    float deepest = 0.f;
    for (int i = 0; i < 90; ++i) {
        s.h.Step();
        deepest = std::min(deepest, Y());
    }
    EXPECT_GE(deepest, -30.5f);
    EXPECT_FALSE(Ani().IsMovingFlag());
    EXPECT_NEAR(Y(), 0.f, 0.3f);
}

TEST_F(ScrollTest, AFlingCoastsSlowingDownAndATapAfterwardsIsATapAgain)
{
    s.Down({0.f, -600.f});
    s.Move({0.f, -580.f});
    // 300 units in 0.1 s: a fling of about 3000 (capped) units per second.
    s.Drag({0.f, -580.f}, {0.f, -280.f}, 6);
    s.Up({0.f, -280.f});
    const float atRelease = Y();
    EXPECT_TRUE(Ani().IsMovingFlag());
    s.h.StepSeconds(0.1);
    const float v1 = Ani().CurLinearVelocity();
    EXPECT_GT(v1, 2000.f);
    EXPECT_GT(Y(), atRelease);
    s.h.StepSeconds(0.1);
    // Constant deceleration: 300 less per second.
    EXPECT_NEAR(v1 - Ani().CurLinearVelocity(), 30.f, 1.f);
    // Into the upper end: it bounces and rests there.
    s.h.StepSeconds(6.0);
    EXPECT_FALSE(Ani().IsMovingFlag());
    EXPECT_NEAR(Y(), 1000.f, 0.5f);
    // Tapping the row (now 1000 higher, so at 1200 - off screen; tap the
    // page elsewhere): a tap again, not a catch of a moving page.
    s.Down({0.f, -700.f});
    s.Up({0.f, -700.f});
    auto scope = s.h.MakeCurrent();
    EXPECT_TRUE(mMover->UpButtonFlag());
}

TEST_F(ScrollTest, ACoastThatRunsDownInsideTheRangeEndsSoTheNextTouchIsATap)
{
    {
        auto scope = s.h.MakeCurrent();
        mMover->PageScrollAcc = {-3000.f, -3000.f};
    }
    s.Down({0.f, -600.f});
    s.Move({0.f, -580.f});
    s.Drag({0.f, -580.f}, {0.f, -500.f}, 6);
    s.Up({0.f, -500.f});
    s.h.StepSeconds(2.0);
    EXPECT_GT(Y(), 0.f);
    EXPECT_LT(Y(), 1000.f);
    EXPECT_FALSE(Ani().IsMovingFlag());
    s.Down({0.f, -700.f});
    s.Up({0.f, -700.f});
    auto scope = s.h.MakeCurrent();
    EXPECT_TRUE(mMover->UpButtonFlag());
}

TEST_F(ScrollTest, APressDuringACoastStopsThePage)
{
    s.Down({0.f, -600.f});
    s.Move({0.f, -580.f});
    s.Drag({0.f, -580.f}, {0.f, -280.f}, 6);
    s.Up({0.f, -280.f});
    s.h.StepSeconds(0.2);
    s.Down({0.f, 0.f});
    s.h.StepSeconds(0.1);
    const float caught = Y();
    EXPECT_FALSE(Ani().IsMovingFlag());
    s.h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Y(), caught);
    s.Up({0.f, 0.f});
    // A press on a coasting page is no tap.
    EXPECT_TRUE(mRow->mNames.empty() || mRow->mNames == Names{"OnPmMouseHold"});
}

TEST_F(ScrollTest, DisablingTheMoverEndsTheGestureAndTheTouchBox)
{
    s.Down({0.f, 300.f});
    s.Move({0.f, 280.f});
    s.Drag({0.f, 280.f}, {0.f, 200.f}, 4);
    {
        auto scope = s.h.MakeCurrent();
        mMover->SetEnabledFlag(false);
        EXPECT_FALSE(mMover->IsMouseButtonDownFlag());
        EXPECT_FALSE(mMover->GetGameObject().GetComponent<BoxCollider>()->Enabled());
    }
    s.h.StepSeconds(1.5);
    // It was pulled past the end and let go: back at the end.
    EXPECT_NEAR(Y(), 0.f, 0.3f);
}

TEST_F(ScrollTest, ANarrowedRangeSpringsThePageBackOrPutsItThereAtOnce)
{
    s.Down({0.f, -600.f});
    s.Move({0.f, -580.f});
    s.Drag({0.f, -580.f}, {0.f, -280.f}, 12);
    s.h.StepSeconds(0.3);
    s.Up({0.f, -280.f});
    s.h.StepSeconds(0.5);
    ASSERT_NEAR(Y(), 390.f, 1.f);
    // Narrowed without force: the page is let go beyond its new end and springs back.
    {
        auto scope = s.h.MakeCurrent();
        mMover->SetMaxPosY(200.f, false);
    }
    EXPECT_GT(Y(), 200.f);
    s.h.StepSeconds(1.5);
    EXPECT_NEAR(Y(), 200.f, 0.5f);
    // With force it is put at the new end at once.
    {
        auto scope = s.h.MakeCurrent();
        mMover->SetMaxPosY(50.f, true);
    }
    EXPECT_FLOAT_EQ(Y(), 50.f);
    EXPECT_FALSE(Ani().IsMovingFlag());
}

TEST_F(ScrollTest, AFastNewSwipeOverACoastingPageLetsTheCoastGoOnAtFirst)
{
    s.Down({0.f, -600.f});
    s.Move({0.f, -580.f});
    s.Drag({0.f, -580.f}, {0.f, -280.f}, 6);
    s.Up({0.f, -280.f});
    s.h.StepSeconds(0.1);
    // A new finger that flies over the page at once.
    s.Down({0.f, -700.f});
    s.Drag({0.f, -700.f}, {0.f, -500.f}, 3);
    EXPECT_TRUE(Ani().IsMovingFlag());
    {
        auto scope = s.h.MakeCurrent();
        EXPECT_FALSE(mMover->IsMouseButtonDownFlag());
    }
    // After at most 0.18 s the press takes the page.
    s.h.StepSeconds(0.2);
    auto scope = s.h.MakeCurrent();
    EXPECT_TRUE(mMover->IsMouseButtonDownFlag());
    EXPECT_FALSE(Ani().IsMovingFlag());
}

TEST(PageMoveScriptSetupTest, AMoverWithoutATouchBoxFailsAtCreationWithItsMessage)
{
    std::vector<std::string> lines;
    Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    {
        TouchScene s([] { GameObject::Create("NoBox")->AddComponent<PageMoveScript>(); });
    }
    Log::SetSink({});
    bool found = false;
    for (const auto& l : lines)
        found = found || l.find("PageMoveScript needs BoxCollider!") != std::string::npos;
    EXPECT_TRUE(found);
}

// Both axes allowed: the first clear direction of a gesture wins.
TEST(PageMoveScriptAxesTest, ADragThatStartsMostlyHorizontalMovesOnlyAlongX)
{
    PageMoveScript* mover = nullptr;
    TouchScene s([&] {
        auto page = TouchScene::Box("Page", {0.f, 0.f, 0.f}, {1080.f, 1920.f});
        mover = page->AddComponent<PageMoveScript>();
        mover->MinPos = {-1000.f, -1000.f};
        mover->MaxPos = {1000.f, 1000.f};
    });
    s.Down({0.f, 0.f});
    s.Move({20.f, 5.f});
    s.Drag({20.f, 5.f}, {120.f, 105.f}, 6);
    const Vector3 p = mover->GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, 130.f, 1e-2f);
    EXPECT_FLOAT_EQ(p.y, 0.f);
    auto scope = s.h.MakeCurrent();
    EXPECT_TRUE(mover->XcurEnabledFlag());
    EXPECT_FALSE(mover->YcurEnabledFlag());
}

// Three pages side by side, each a screen wide; page 1 lies right of page 0.
class FlipTest : public TouchSceneTest {
protected:
    void Build() override
    {
        mStrip = GameObject::Create("Strip");
        mMover
            = TouchScene::Box("Touch", {0.f, 0.f, -10.f}, {1080.f, 1920.f})->AddComponent<PageMoveScript>();
        mMover->PageObj = mStrip;
        mMover->UseYFlag = false;
        mMover->XFlipMode = true;
        mMover->Pages = {3.f, 1.f};
        mMover->PageSize = {1080.f, 1920.f};
        mMover->InvXPageCountFlag = true;
    }
    float X() { return mStrip->GetTransform().LocalPosition().x; }
    float Page() { return mMover->CurrentPage.x; }
    void Fling(float from, float to)
    {
        s.Down({from, 0.f});
        s.Move({from + (to > from ? 20.f : -20.f), 0.f});
        s.Drag({from + (to > from ? 20.f : -20.f), 0.f}, {to, 0.f}, 5);
        s.Up({to, 0.f});
    }

    Ref<GameObject> mStrip;
    PageMoveScript* mMover = nullptr;
};

TEST_F(FlipTest, AStrongFlingFlipsOnePageAndSnapsToIt)
{
    Fling(300.f, -100.f);
    s.h.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Page(), 1.f);
    EXPECT_NEAR(X(), -1080.f, 0.5f);
    EXPECT_FALSE(mMover->Animation()->IsMovingFlag());
    // And back again, never past the first page.
    Fling(-300.f, 100.f);
    s.h.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Page(), 0.f);
    EXPECT_NEAR(X(), 0.f, 0.5f);
    Fling(-300.f, 100.f);
    s.h.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Page(), 0.f);
    EXPECT_NEAR(X(), 0.f, 0.5f);
}

TEST_F(FlipTest, AFlingAfterADragThatPassedAPageFlipsNoFurther)
{
    // A slow drag more than half a page to the left, then a flick.
    s.Down({400.f, 0.f});
    s.Move({380.f, 0.f});
    s.Drag({380.f, 0.f}, {-100.f, 0.f}, 40);
    EXPECT_FLOAT_EQ(Page(), 1.f);
    s.Drag({-100.f, 0.f}, {-400.f, 0.f}, 5);
    s.Up({-400.f, 0.f});
    s.h.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Page(), 1.f);
    EXPECT_NEAR(X(), -1080.f, 0.5f);
}

TEST_F(FlipTest, AShortSlowDragSpringsBackToItsPage)
{
    s.Down({0.f, 0.f});
    s.Move({-20.f, 0.f});
    s.Drag({-20.f, 0.f}, {-200.f, 0.f}, 30);
    s.h.StepSeconds(0.3);
    s.Up({-200.f, 0.f});
    s.h.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Page(), 0.f);
    EXPECT_NEAR(X(), 0.f, 0.5f);
}

} // namespace
} // namespace kwo
