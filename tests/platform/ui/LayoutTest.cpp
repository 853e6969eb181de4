/*
 * Checks where rectangles end up after layout on a canvas whose reference size is 1080 x 1920
 * units. The tests build small object trees under the fixture's canvas, change anchors, sizes or
 * content, run a layout pass with Canvas::ForceUpdateCanvases or a harness step, and compare the
 * resulting rectangles with hand-computed ones. World coordinates have y upwards; the stacking
 * tests convert to a top-left origin with y downwards, because a vertical group fills from the
 * top. A rectangle that depends on a parent or a group is valid only after that pass, so the order
 * change, update, measure matters throughout.
 */
#include "UiFixture.h"

#include "platform/scene/Transform.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace kwo::platform::testing {
namespace {

using namespace widgets;

// Supplies the parent panel and the rectangle comparison. Expected positions are written relative
// to the panel and shifted by kParentOrigin before they are compared with world rectangles.
class LayoutTest : public UiFixture {
protected:
    // A 1000 x 600 panel centred on the canvas: its lower-left corner is (40, 660).
    Ref<GameObject> MakeParent(Vector2 size = {1000.f, 600.f})
    {
        Ref<GameObject> p = CreateUiObject("Parent", canvas);
        RectOf(p).SetSizeDelta(size);
        return p;
    }
    // Follows from the default size on a 1080 x 1920 canvas: (1080 - 1000) / 2 = 40 and (1920 -
    // 600) / 2 = 660. It does not fit a panel made with another size.
    static constexpr Vector2 kParentOrigin{40.f, 660.f};

    // Takes edges rather than width and height, so a failure names the side that is off. The 0.01
    // tolerance absorbs float rounding from summing positions along the parent chain.
    static void ExpectRect(const Rect& r, float x0, float y0, float x1, float y1)
    {
        EXPECT_NEAR(r.XMin(), x0, 0.01f);
        EXPECT_NEAR(r.YMin(), y0, 0.01f);
        EXPECT_NEAR(r.XMax(), x1, 0.01f);
        EXPECT_NEAR(r.YMax(), y1, 0.01f);
    }
};

TEST_F(LayoutTest, AnchoredRectanglesLandWhereAnchorsPivotAndOffsetsPutThem)
{
    // The size column is a size delta: it is added to the span between the anchors. With equal
    // anchors the span is zero and the delta is the size itself; with stretched anchors a negative
    // delta makes an inset.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Rect expected; // relative to the parent's lower-left corner
    };
    // The position offsets the pivot from the point that the pivot's fraction picks between the
    // anchors. For "stretched with insets" the size is 1000 - 40 by 600 - 60 = 960 x 540, the
    // pivot lies at (500 - 10, 300 - 10) = (490, 290), and so the lower-left corner is (490 - 480,
    // 290 - 270) = (10, 20).
    const Case cases[] = {
        {"centred fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {400, 250, 200, 100}},
        {"centred and moved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-100, 50}, {200, 100},
            {300, 300, 200, 100}},
        {"stretched with insets", {0, 0}, {1, 1}, {.5f, .5f}, {-10, -10}, {-40, -60}, {10, 20, 960, 540}},
        {"top-left pivot hangs below the top", {0, 1}, {0, 1}, {0, 1}, {50, -60}, {100, 40},
            {50, 500, 100, 40}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 16}, {-20, 80}, {10, 16, 980, 80}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {945, 5, 50, 50}},
        {"anchors at a quarter span", {.25f, 0}, {.75f, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {250, 0, 500, 600}},
    };
    Ref<GameObject> parent = MakeParent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<GameObject> go = CreateUiObject("Child", parent);
        auto& rt = RectOf(go);
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetSizeDelta(c.size);
        rt.SetAnchoredPosition(c.pos);
        Canvas::ForceUpdateCanvases();
        const Rect r = WorldRect(rt);
        ExpectRect(r, kParentOrigin.x + c.expected.x, kParentOrigin.y + c.expected.y,
            kParentOrigin.x + c.expected.XMax(), kParentOrigin.y + c.expected.YMax());
        DestroyImmediate(go);
    }
}

TEST_F(LayoutTest, SetSizeWithCurrentAnchorsKeepsAnchorsAndFollowsTheParent)
{
    Ref<GameObject> parent = MakeParent();
    Ref<GameObject> go = CreateUiObject("Child", parent);
    auto& rt = RectOf(go);
    rt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rt.SetSizeDelta({0.f, 0.f});
    rt.SetSizeWithCurrentAnchors(Axis::Horizontal, 400.f);
    rt.SetSizeWithCurrentAnchors(Axis::Vertical, 100.f);
    EXPECT_EQ(rt.AnchorMin(), Vector2(0.f, 0.f));
    EXPECT_EQ(rt.AnchorMax(), Vector2(1.f, 1.f));
    EXPECT_EQ(rt.RectSize(), Vector2(400.f, 100.f));
    // With anchors spanning the whole parent the delta is the wanted size minus the parent's: 400
    // - 1000 = -600 and 100 - 600 = -500. That stored delta, not the 400 x 100, is what persists
    // when the parent changes: at a height of 800 the child becomes 800 - 500 = 300 tall.
    EXPECT_EQ(rt.SizeDelta(), Vector2(-600.f, -500.f));

    // The stretched child grows with its parent on the next layout pass.
    RectOf(parent).SetSizeDelta({1000.f, 800.f});
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rt.RectSize(), Vector2(400.f, 300.f));
}

TEST_F(LayoutTest, TransformMovedByAnAnimationStaysMovedThroughLayout)
{
    Ref<GameObject> parent = MakeParent();
    Ref<GameObject> go = CreateUiObject("Page", parent);
    auto& rt = RectOf(go);
    rt.SetSizeDelta({200.f, 100.f});
    // Settles the layout first, so that the move below starts from the laid-out position and is
    // not mixed up with the initial placement.
    Canvas::ForceUpdateCanvases();
    Transform& t = go->GetTransform();
    // Writes the plain transform, not the RectTransform. The offset has to turn up in
    // AnchoredPosition, otherwise the following layout passes would put the object back at its
    // anchors.
    t.SetLocalPosition(t.LocalPosition() + Vector3{100.f, -20.f, 0.f});
    h.Step(2);
    EXPECT_EQ(rt.AnchoredPosition(), Vector2(100.f, -20.f));
    const Rect r = WorldRect(rt);
    // Centred, the 200 x 100 child starts at (400, 250) inside the parent; moved by (100, -20) it
    // starts at (500, 230).
    EXPECT_NEAR(r.XMin(), kParentOrigin.x + 500.f, 0.01f);
    EXPECT_NEAR(r.YMin(), kParentOrigin.y + 230.f, 0.01f);
}

TEST_F(LayoutTest, CanvasFollowsTheScreenWhenThePhoneTurns)
{
    Ref<GameObject> full = CreateUiObject("Full", canvas);
    // Insets of 10 on each side take 20 from both dimensions: 1080 x 1920 leaves 1060 x 1900, and
    // the turned canvas leaves the same numbers swapped.
    Stretch(RectOf(full), 10.f, 10.f, 10.f, 10.f);
    h.Step(1);
    EXPECT_EQ(RectOf(full).RectSize(), Vector2(1060.f, 1900.f));
    ASSERT_TRUE(h.Rotate());
    EXPECT_EQ(RectOf(full).RectSize(), Vector2(1900.f, 1060.f));
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 1.f);
}

TEST_F(LayoutTest, CanvasScalesTheReferenceToFitTheScreen)
{
    struct Case {
        int w, h;
        float scale;
        Vector2 size;
    };
    // The scale is the smaller of the two ratios of screen to reference, so the whole reference
    // stays visible, and the canvas size is the screen divided by that scale. For 540 x 1200 the
    // ratios are 0.5 and 0.625; 0.5 wins and the height becomes 1200 / 0.5 = 2400. A landscape
    // screen is measured against the reference with its sides swapped, hence 1920 x 1080 for 960 x
    // 540.
    const Case cases[] = {
        {540, 960, 0.5f, {1080, 1920}}, {960, 540, 0.5f, {1920, 1080}},
        {540, 1200, 0.5f, {1080, 2400}}, // a taller phone: more room below
        {720, 960, 0.5f, {1440, 1920}}, // a wider window: more room at the sides
    };
    auto* c = canvas->GetComponent<Canvas>();
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
        c->SetScreenSize(k.w, k.h);
        EXPECT_FLOAT_EQ(c->ScaleFactor(), k.scale);
        EXPECT_EQ(c->Size(), k.size);
    }
}

// Adds a ready-made group and access to its children by index. Tests change the group after
// MakeGroup returns and run the layout pass themselves.
class VerticalGroupTest : public LayoutTest {
protected:
    // A 600 x 1000 group with padding l10 r20 t30 b40 and spacing 5, holding
    // two children that prefer 100 and 200 px of height.
    VerticalLayoutGroup* MakeGroup(Vector2 size = {600.f, 1000.f})
    {
        Ref<GameObject> go = CreateUiObject("Group", canvas);
        RectOf(go).SetSizeDelta(size);
        auto* g = go->AddComponent<VerticalLayoutGroup>();
        g->SetPadding({10, 20, 30, 40});
        g->SetSpacing(5.f);
        for (float ph : {100.f, 200.f}) {
            Ref<GameObject> c = CreateUiObject("C" + std::to_string(static_cast<int>(ph)), go);
            c->AddComponent<LayoutElement>()->SetPreferredHeight(ph);
        }
        return g;
    }
    RectTransform& Child(VerticalLayoutGroup* g, int i)
    {
        return *g->GetTransform().GetChild(i)->GetGameObject().GetComponent<RectTransform>();
    }
    // Child rectangle relative to the group's upper-left corner, y downwards.
    Rect FromTopLeft(VerticalLayoutGroup* g, int i)
    {
        const Rect group = WorldRect(*g->GetGameObject().GetComponent<RectTransform>());
        const Rect r = WorldRect(Child(g, i));
        // World y points up, so the distance from the top is the difference of the two upper
        // edges; x needs no flip.
        return {r.x - group.x, group.YMax() - r.YMax(), r.width, r.height};
    }
};

TEST_F(VerticalGroupTest, StacksChildrenWithPaddingSpacingAlignmentAndExpansion)
{
    struct Case {
        const char* name;
        bool expandW, expandH;
        TextAnchor align;
        float prefWidth; // of both children; < 0 = none
        Rect c0, c1; // from the group's upper-left corner, y down
    };
    // Padding leaves 570 x 930 inside the group. In "shares the spare height" 930 - 5 spacing -
    // 300 preferred = 625 is spare, and each child gets 312.5 on top of its own 100 or 200. In
    // "centred block" the children and the gap form a block 305 tall, which starts at 30 + (930 -
    // 305) / 2 = 342.5. In "lower right" the block ends at 1000 - 40 = 960, so the second child
    // starts at 760 and the first at 760 - 5 - 100 = 655.
    const Case cases[] = {
        {"fills the width, keeps heights", true, false, TextAnchor::UpperLeft, -1, {10, 30, 570, 100},
            {10, 135, 570, 200}},
        {"shares the spare height", true, true, TextAnchor::UpperLeft, -1, {10, 30, 570, 412.5f},
            {10, 447.5f, 570, 512.5f}},
        {"centred block of preferred widths", false, false, TextAnchor::MiddleCenter, 200,
            {195, 342.5f, 200, 100}, {195, 447.5f, 200, 200}},
        {"lower right", false, false, TextAnchor::LowerRight, 200, {380, 655, 200, 100},
            {380, 760, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VerticalLayoutGroup* g = MakeGroup();
        g->SetChildForceExpandWidth(c.expandW);
        g->SetChildForceExpandHeight(c.expandH);
        g->SetChildAlignment(c.align);
        if (c.prefWidth >= 0)
            for (int i = 0; i < 2; ++i)
                Child(g, i).GetGameObject().GetComponent<LayoutElement>()->SetPreferredWidth(c.prefWidth);
        Canvas::ForceUpdateCanvases();
        const Rect r0 = FromTopLeft(g, 0), r1 = FromTopLeft(g, 1);
        ExpectRect(r0, c.c0.x, c.c0.y, c.c0.XMax(), c.c0.YMax());
        ExpectRect(r1, c.c1.x, c.c1.y, c.c1.XMax(), c.c1.YMax());
        DestroyImmediate(Ref<GameObject>(&g->GetGameObject()));
    }
}

TEST_F(VerticalGroupTest, ShortOfRoomChildrenShrinkTowardsTheirMinimum)
{
    VerticalLayoutGroup* g = MakeGroup({600.f, 200.f});
    g->SetChildForceExpandHeight(false);
    for (int i = 0; i < 2; ++i)
        Child(g, i).GetGameObject().GetComponent<LayoutElement>()->SetMinHeight(50.f);
    Canvas::ForceUpdateCanvases();
    // 125 px for two children that want 300 and need 100: each gets an
    // eighth of what it wants above its minimum.
    EXPECT_NEAR(Child(g, 0).RectSize().y, 56.25f, 0.01f);
    // The share is (125 - 100) / (300 - 100) = 1/8, so the children get 50 + 50/8 = 56.25 and 50 +
    // 150/8 = 68.75. Together they fill the 125 px exactly.
    EXPECT_NEAR(Child(g, 1).RectSize().y, 68.75f, 0.01f);
    EXPECT_NEAR(g->MinHeight(), 70.f + 5.f + 100.f, 0.01f);
}

TEST_F(VerticalGroupTest, InactiveAndIgnoredChildrenTakeNoPlace)
{
    VerticalLayoutGroup* g = MakeGroup();
    g->SetChildForceExpandHeight(false);
    // The inactive child keeps its index in the transform, so the 200 px child is still Child(g,
    // 1) below, although it now comes first in the stack.
    Child(g, 0).GetGameObject().SetActive(false);
    Ref<GameObject> free = CreateUiObject("Badge", Ref<GameObject>(&g->GetGameObject()));
    free->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    RectOf(free).SetAnchoredPosition({123.f, 45.f});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(FromTopLeft(g, 1).y, 30.f, 0.01f);
    EXPECT_EQ(RectOf(free).AnchoredPosition(), Vector2(123.f, 45.f));
    // One child counts, so there is no gap to add: 30 + 40 of padding plus 200.
    EXPECT_NEAR(g->PreferredHeight(), 70.f + 200.f, 0.01f);
}

TEST_F(VerticalGroupTest, PreferredHeightFollowsWrappedTextAndNestedGroups)
{
    VerticalLayoutGroup* g = MakeGroup();
    Ref<GameObject> go(&g->GetGameObject());
    Text* t = CreateBodyText(go, "Text", "Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort");
    const float wide = g->PreferredHeight(4000.f);
    const float narrow = g->PreferredHeight(300.f);
    EXPECT_GT(narrow, wide);
    // Three stacked children have two gaps. The group hands its text slightly less than 4000
    // because of its side padding, so the sum matches as long as the text breaks into the same
    // number of lines at both widths.
    EXPECT_NEAR(wide, 70.f + 100.f + 200.f + 2 * 5.f + t->PreferredHeight(4000.f), 0.01f);

    // A group inside a group reports its stacked height to the outer one.
    Ref<GameObject> outer = CreateUiObject("Outer", canvas);
    // The outer group is only 10 px tall on purpose: its preferred height must come from the
    // content and not from its own rectangle. Its width of 600 is the width at which the inner
    // group's text wraps, which is why the comparison asks for PreferredHeight(600).
    RectOf(outer).SetSizeDelta({600.f, 10.f});
    auto* og = outer->AddComponent<VerticalLayoutGroup>();
    go->GetTransform().SetParent(&outer->GetTransform(), false);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(og->PreferredHeight(), g->PreferredHeight(600.f), 0.01f);
}

} // namespace
} // namespace kwo::platform::testing

namespace kwo::platform::testing {
namespace {

TEST_F(VerticalGroupTest, FitterMakesTheDialogAsTallAsItsStackedContent)
{
    Ref<GameObject> veil = widgets::CreateModalDialog(canvas, "Dialog", "Hinweis", "Kurz", "OK");
    veil->SetActive(true);
    auto* card = veil->Find("Dialog")->GetComponent<RectTransform>();
    auto* group = veil->Find("Dialog")->GetComponent<VerticalLayoutGroup>();
    Canvas::ForceUpdateCanvases();
    const float shortHeight = card->RectSize().y;
    // The card's actual height has to equal what its group asks for; this value is the baseline
    // for the longer message.
    EXPECT_NEAR(shortHeight, group->PreferredHeight(), 0.01f);

    // An unbroken run of 40 characters followed by many short words makes the message need more
    // lines than "Kurz". The new text changes the card's height only through the next update.
    veil->Find("Dialog/Message")
        ->GetComponent<Text>()
        ->SetText(std::string(40, 'x')
            + " Wort Wort Wort Wort Wort Wort "
              "Wort Wort Wort Wort Wort Wort Wort Wort Wort");
    Canvas::ForceUpdateCanvases();
    EXPECT_GT(card->RectSize().y, shortHeight);
    // The button stays inside the card, under the message.
    const Rect cardRect = WorldRect(*card);
    const Rect button = WorldRect(*veil->Find("Dialog/OkButton")->GetComponent<RectTransform>());
    EXPECT_GE(button.YMin(), cardRect.YMin() - 0.01f);
}

} // namespace
} // namespace kwo::platform::testing
