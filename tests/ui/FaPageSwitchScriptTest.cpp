/*
 * Checks a page switch in which the incoming and outgoing pages slide together, one hidden-page
 * distance apart. The tests open a start page, run one frame of a chosen length, call Switch or
 * Back, then read positions frame by frame until the switch is reported done. That first frame
 * matters, because Switch and Back take their first slide step at once, using the current frame
 * time.
 */
#include "ui/FaPageSwitchScript.h"

#include "PageSwitchFixture.h"

#include "platform/render/Camera.h"

namespace kwo {
namespace {

using Events = std::vector<std::string>;
using platform::GameObject;
using platform::Ref;
using ui_test::EventLog;

class FaPageSwitchScriptTest : public ui_test::PageSwitchSceneTest<FaPageSwitchScript> { };

TEST_F(FaPageSwitchScriptTest, SlideEasesInOverAboutHalfASecond)
{
    Open("A");
    // 1/16 s frames make every step of the ease exact in binary.
    Step(1, 1.f / 16.f);
    EXPECT_TRUE(mPss->Switch(Page('B')));
    EXPECT_TRUE(mBlocker->ActiveSelf());
    // Each step multiplies the distance left by 1 - t: 1000 * 0.90625 = 906.25, then * 0.8125 =
    // 736.328125, then * 0.71875. The first value is already in place when Switch returns, before
    // another Step.
    const float expected[] = {906.25f, 736.328125f, 529.2358398f};
    for (float x : expected) {
        EXPECT_NEAR(X('B'), x, 0.001f);
        EXPECT_NEAR(X('A'), x - kHiddenX, 0.001f);
        Step(1, 1.f / 16.f);
    }
    // t grows by 0.09375 a step and the ease ends once it reaches 0.8: nine steps.
    Step(4, 1.f / 16.f);
    EXPECT_NE(X('B'), 0.f);
    Step(1, 1.f / 16.f);
    EXPECT_EQ(X('B'), 0.f);
    EXPECT_EQ(X('A'), kHiddenX);
    EXPECT_FALSE(mBlocker->ActiveSelf());
    EXPECT_FALSE(mPss->IsSwitched()) << "the request ends in the next frame";
    Step(1, 1.f / 16.f);
    EXPECT_TRUE(mPss->IsSwitched());
    EXPECT_EQ(EventLog(), (Events{"B.awake", "A.deact", "B.act", "A.deactAfter", "B.actAfter"}));

    // At 60 fps the same slide takes about 0.53 s.
    Step();
    EXPECT_TRUE(mPss->Back());
    const int frames = StepUntilSwitched();
    // t grows by 1.5 times the frame time, here 0.025, so it reaches 0.8 after 32 frames; the
    // bounds leave room for rounding and the closing frame.
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 34);
    EXPECT_EQ(X('A'), 0.f);
    EXPECT_EQ(History(), "A");
}

TEST_F(FaPageSwitchScriptTest, BackComesInFromTheOppositeSideAndIgnoresForceAndWaitCallbacks)
{
    Open("AB");
    Step(1, 1.f / 16.f);
    mPss->AddWaitForActivatedPageCallback(
        Clone('A'), OnPageSwitchRequestCallback([](PageSwitchScript&) { return true; }));
    EXPECT_TRUE(mPss->Back({}, true));
    // A is one step in as soon as Back returns, so neither the callback nor the true argument
    // delays or skips the slide.
    EXPECT_NEAR(X('A'), -906.25f, 0.001f);
    EXPECT_NEAR(X('B'), -906.25f + kHiddenX, 0.001f);
    StepUntilSwitched();
    EXPECT_EQ(X('A'), 0.f);
    EXPECT_EQ(X('B'), kHiddenX);
}

TEST_F(FaPageSwitchScriptTest, HiddenPositionIsTheVisibleWidthPlusAMarginEachFrame)
{
    Step();
    EXPECT_EQ(mPss->HiddenPagePosition.x, kHiddenX) << "without a camera the scene value stays";

    platform::Camera* cam = GameObject::Create("MainCamera")->AddComponent<platform::Camera>();
    cam->SetMain(true);
    cam->SetOrthographicSize(960.f);
    struct Case {
        float aspect;
        float hiddenX;
    };
    // The visible width is 2 * 960 * aspect and the margin is 100: 1080 + 100 = 1180, and
    // 3413.3333 + 100 = 3513.3333.
    const Case cases[] = {{0.5625f, 1180.f}, {16.f / 9.f, 3513.3333f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        cam->SetAspect(c.aspect);
        Step();
        EXPECT_NEAR(mPss->HiddenPagePosition.x, c.hiddenX, 0.01f);
        EXPECT_EQ(mPss->HiddenPagePosition.y, kPageY);
    }

    Open("A");
    Step(1, 1.f / 16.f);
    EXPECT_TRUE(mPss->Switch(Page('B')));
    EXPECT_NEAR(X('B'), 3513.3333f * 0.90625f, 0.01f) << "the slide starts from the screen-wide hidden side";
    StepUntilSwitched();
    EXPECT_NEAR(X('A'), 3513.3333f, 0.01f);
}

} // namespace
} // namespace kwo
