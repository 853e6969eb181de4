/*
 * Drives a vertical list by position, wheel, touch, keyboard and scrollbar, and checks how far its
 * content has moved. The tests build the list in a 1000 px high view, post input through the
 * harness, step so that it is processed and laid out, and then read the content's offset. The
 * offset is 0 at the top and grows as the content moves up, while the normalized position runs the
 * other way, from 1 at the top to 0 at the bottom. Input coordinates have y upwards, so a finger
 * with growing y moves towards later rows.
 */
#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"

#include <cmath>

namespace kwo::platform::testing {
namespace {

using namespace widgets;

class ScrollTest : public UiFixture {
protected:
    // A 1000 x 1000 scroll view in the canvas centre with `rows` rows of 150 px.
    ScrollRect* MakeList(int rows)
    {
        Ref<GameObject> area = CreateUiObject("Area", canvas);
        RectOf(area).SetSizeDelta({1000.f, 1000.f});
        ScrollRect* s = CreateScrollView(area, "Scroll");
        Ref<GameObject> content(&s->Content()->GetGameObject());
        for (int i = 0; i < rows; ++i)
            CreateListRow(content, "Row" + std::to_string(i), std::to_string(i), "Gerät");
        h.Step(1);
        return s;
    }
    float ContentTopOffset(ScrollRect* s) { return s->Content()->AnchoredPosition().y; }
};

TEST_F(ScrollTest, NormalizedPositionMapsTopToOneAndBottomToZero)
{
    ScrollRect* s = MakeList(20); // 3000 px of rows in a 1000 px view
    EXPECT_NEAR(s->HiddenHeight(), 2000.f, 0.5f);
    EXPECT_FLOAT_EQ(s->VerticalNormalizedPosition(), 1.f);
    struct Case {
        float set, offset;
    };
    // The offset is (1 - position) * 2000 after clamping the position to 0..1: 0.25 gives 1500,
    // and -3 is treated as 0 and gives 2000.
    for (const Case& c :
        {Case{0.f, 2000.f}, Case{0.25f, 1500.f}, Case{1.f, 0.f}, Case{-3.f, 2000.f}, Case{7.f, 0.f}}) {
        SCOPED_TRACE(c.set);
        s->SetVerticalNormalizedPosition(c.set);
        h.Step(1);
        EXPECT_NEAR(ContentTopOffset(s), c.offset, 0.5f);
        EXPECT_NEAR(s->VerticalNormalizedPosition(), std::clamp(c.set, 0.f, 1.f), 1e-3f);
    }
}

TEST_F(ScrollTest, WheelAndDragMoveTheContentWithinItsRange)
{
    ScrollRect* s = MakeList(20);
    // The wheel acts on what lies under the pointer, so the pointer is first put in the middle of
    // the view.
    h.Input().PostMouseMove({540.f, 960.f});
    h.Input().PostMouseWheel({0.f, -2.f}); // two notches down
    h.Step(1);
    EXPECT_NEAR(ContentTopOffset(s), 2 * s->ScrollSensitivity(), 0.5f);
    h.Input().PostMouseWheel({0.f, 50.f}); // far past the top
    h.Step(1);
    EXPECT_NEAR(ContentTopOffset(s), 0.f, 0.5f);

    // A finger dragging up by 400 px moves the content up by as much.
    s->SetInertia(false);
    h.TouchDown({540.f, 700.f});
    for (int i = 1; i <= 4; ++i)
        h.TouchMove({540.f, 700.f + 100.f * i});
    h.TouchUp({540.f, 1100.f});
    h.Step(5);
    EXPECT_NEAR(ContentTopOffset(s), 400.f, 0.5f);
}

TEST_F(ScrollTest, RowReachedByTabIsScrolledIntoView)
{
    ScrollRect* s = MakeList(20);
    RectTransform* view = s->Viewport();
    EventSystem* es = EventSystem::Current();
    // Both edges of the row have to lie inside the viewport, with half a pixel to spare. Six rows
    // of 150 px fit into 1000 px; Row6 spans 900 to 1050 and is the first that needs scrolling.
    auto inView = [&](int row) {
        Canvas::ForceUpdateCanvases();
        const Rect v = WorldRect(*view);
        const Rect r
            = WorldRect(*Get<RectTransform>("Canvas/Area/Scroll/Viewport/Content/Row" + std::to_string(row)));
        return r.y >= v.y - 0.5f && r.YMax() <= v.YMax() + 0.5f;
    };
    // Forward past the bottom edge, then backwards from the top round to the last row.
    for (int row = 0; row < 20; ++row) {
        SCOPED_TRACE(row);
        h.PressTab();
        ASSERT_EQ(es->SelectedGameObject()->Name(), "Row" + std::to_string(row));
        EXPECT_TRUE(inView(row));
    }
    // Moves the view to the top while the last row stays selected, so the first step backwards has
    // to bring Row18 into view from far away.
    s->SetVerticalNormalizedPosition(1.f);
    h.Step(1);
    h.Input().PostKey(Key::LeftShift, true);
    // The step lets the held Shift key register before the first Tab.
    h.Step(1);
    for (int row = 18; row >= 0; --row) {
        SCOPED_TRACE(row);
        h.PressTab();
        EXPECT_TRUE(inView(row));
    }
    h.Input().PostKey(Key::LeftShift, false);
    h.Step(1);
    EXPECT_NEAR(s->VerticalNormalizedPosition(), 1.f, 1e-3f);
}

TEST_F(ScrollTest, FlingCoastsOnAndSlowsDown)
{
    // 40 rows make 6000 px and leave 5000 to scroll, so the coasting list does not run into its
    // end while the speeds are measured.
    ScrollRect* s = MakeList(40);
    h.TouchDown({540.f, 600.f});
    for (int i = 1; i <= 3; ++i)
        h.TouchMove({540.f, 600.f + 60.f * i});
    h.TouchUp({540.f, 780.f});
    const float atRelease = ContentTopOffset(s);
    h.Step(1);
    // The distance covered in a single step stands for the speed; the second sample is taken 30
    // steps later.
    const float speed1 = ContentTopOffset(s) - atRelease;
    h.Step(30);
    const float before = ContentTopOffset(s);
    h.Step(1);
    const float speed2 = ContentTopOffset(s) - before;
    EXPECT_GT(speed1, 0.f);
    EXPECT_GT(speed2, 0.f);
    EXPECT_LT(speed2, speed1);
    h.StepSeconds(10.0);
    // Exactly zero: the motion has to come to a stop and not just become very small.
    EXPECT_EQ(s->Velocity().y, 0.f);
}

TEST_F(ScrollTest, DraggingARowScrollsInsteadOfClickingIt)
{
    ScrollRect* s = MakeList(20);
    auto* row = Get<Button>("Canvas/Area/Scroll/Viewport/Content/Row2");
    ASSERT_NE(row, nullptr);
    int clicks = 0;
    Connection c = row->OnClick().Connect([&] { ++clicks; });
    const Vector2 p = Center("Canvas/Area/Scroll/Viewport/Content/Row2");
    h.TouchDown(p);
    h.TouchMove(p + Vector2{0.f, 80.f});
    h.TouchUp(p + Vector2{0.f, 80.f});
    h.Step(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(ContentTopOffset(s), 0.f);
    // A plain tap still clicks.
    s->StopMovement();
    Tap("Canvas/Area/Scroll/Viewport/Content/Row2");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, ScrollbarHidesWhileContentFitsAndGivesItsRoomToTheViewport)
{
    ScrollRect* s = MakeList(3);
    auto* viewport = s->Viewport();
    Scrollbar* bar = s->VerticalScrollbar();
    // Three rows take 450 px of the 1000, so there is nothing to scroll.
    EXPECT_FALSE(bar->GetGameObject().ActiveSelf());
    EXPECT_NEAR(viewport->RectSize().x, 1000.f, 0.01f);

    Ref<GameObject> content(&s->Content()->GetGameObject());
    for (int i = 0; i < 10; ++i)
        CreateListRow(content, "More" + std::to_string(i), "9", "Gerät");
    h.Step(1);
    EXPECT_TRUE(bar->GetGameObject().ActiveSelf());
    EXPECT_LT(viewport->RectSize().x, 1000.f);
    // Rows follow the narrower viewport.
    EXPECT_NEAR(
        RectOf(Find("Canvas/Area/Scroll/Viewport/Content/Row0")).RectSize().x, viewport->RectSize().x, 0.01f);
    // The handle's size is the visible share: 13 rows of 150 px make 1950, of which 1000 are
    // shown.
    EXPECT_NEAR(bar->Size(), 1000.f / 1950.f, 1e-3f);

    // Dragging the bar to its bottom scrolls the list to its end.
    bar->SetValue(0.f);
    h.Step(1);
    EXPECT_NEAR(s->VerticalNormalizedPosition(), 0.f, 1e-3f);
}

TEST_F(ScrollTest, TabSkipsTheScrollbar)
{
    ScrollRect* s = MakeList(20);
    // The bar has to be active here, otherwise its absence from the tab order would prove nothing.
    ASSERT_TRUE(s->VerticalScrollbar()->GetGameObject().ActiveSelf());
    const auto order = EventSystem::Current()->TabOrder();
    EXPECT_EQ(order.size(), 20u);
    for (Selectable* sel : order)
        EXPECT_EQ(dynamic_cast<Scrollbar*>(sel), nullptr);
}

} // namespace
} // namespace kwo::platform::testing
