#include "ui/FaPageSwitchScript.h"

#include "PageSwitchFixture.h"

namespace kwo {
namespace {

using Log = std::vector<std::string>;
using platform::Ref;
using ui_test::EventLog;

class FaPageSwitchScriptTest : public ui_test::PageSwitchSceneTest<FaPageSwitchScript> {};

TEST_F(FaPageSwitchScriptTest, SlideEasesInOverAboutHalfASecond)
{
    Open("A");
    // 1/16 s frames make every step of the ease exact in binary.
    Step(1, 1.f / 16.f);
    EXPECT_TRUE(mPss->Switch(Page('B')));
    EXPECT_TRUE(mBlocker->ActiveSelf());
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
    EXPECT_EQ(EventLog(), (Log{"B.awake", "A.deact", "B.act", "A.deactAfter", "B.actAfter"}));

    // At 60 fps the same slide takes about 0.53 s.
    Step();
    EXPECT_TRUE(mPss->Back());
    const int frames = StepUntilSwitched();
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 34);
    EXPECT_EQ(X('A'), 0.f);
    EXPECT_EQ(History(), "A");
}

TEST_F(FaPageSwitchScriptTest, BackComesInFromTheOppositeSideAndIgnoresForceAndWaitCallbacks)
{
    Open("AB");
    Step(1, 1.f / 16.f);
    mPss->AddWaitForActivatedPageCallback(Clone('A'),
                                          OnPageSwitchRequestCallback([](PageSwitchScript&) { return true; }));
    EXPECT_TRUE(mPss->Back({}, true));
    EXPECT_NEAR(X('A'), -906.25f, 0.001f);
    EXPECT_NEAR(X('B'), -906.25f + kHiddenX, 0.001f);
    StepUntilSwitched();
    EXPECT_EQ(X('A'), 0.f);
    EXPECT_EQ(X('B'), kHiddenX);
}

} // namespace
} // namespace kwo
