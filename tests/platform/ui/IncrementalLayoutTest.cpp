// The layout pass lays out only what was marked as changed. The fault it
// invites is a change that does not mark what it affects: the screen then
// shows the old layout. Each case below changes one thing and compares
// every rectangle with what a pass over the whole (every object marked)
// gives; a clean tree must not be visited at all, and drawing and hit tests
// of a long list must skip the rows outside the viewport but not the ones
// inside it.
#include "UiFixture.h"

#include "platform/render/Renderer2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/ContentSizeScript.h"
#include "ui/Theme.h"

#include <functional>
#include <map>
#include <string>

namespace kwo::platform::testing {
namespace {

using namespace widgets;

// Counts the layout passes that reach its object.
class VisitCounter : public Behaviour<VisitCounter>, public LayoutController {
public:
    void LayoutBeforeChildren() override { ++visits; }
    int visits = 0;
};

class IncrementalLayoutTest : public UiFixture {
protected:
    // A stack with a wrapping label, a sized child, and a nested stack
    // whose child stretches over it; a second stack to move things into.
    struct Tree {
        Ref<GameObject> panel, label, sized, nested, stretched, other;
    };
    Tree Build()
    {
        Tree t;
        t.panel = CreateUiObject("Panel", canvas);
        RectOf(t.panel).SetSizeDelta({800.f, 1200.f});
        auto* group = t.panel->AddComponent<VerticalLayoutGroup>();
        group->SetPadding({20, 20, 30, 10});
        group->SetSpacing(12.f);
        group->SetChildForceExpandHeight(false);
        t.label = &CreateText(t.panel, "Label", "Kurz", 44, Color::Black())->GetGameObject();
        t.sized = CreateUiObject("Sized", t.panel);
        t.sized->AddComponent<LayoutElement>()->SetPreferredHeight(150.f);
        t.nested = CreateUiObject("Nested", t.panel);
        t.nested->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
        t.nested->AddComponent<LayoutElement>()->SetPreferredHeight(300.f);
        t.stretched = CreateUiObject("Stretched", t.nested);
        Stretch(RectOf(t.stretched), 10.f, 10.f, 10.f, 10.f);
        t.stretched->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
        t.other = CreateUiObject("Other", canvas);
        RectOf(t.other).SetSizeDelta({400.f, 900.f});
        t.other->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
        Canvas::ForceUpdateCanvases();
        return t;
    }

    // Every rectangle under the canvas by path.
    std::map<std::string, Rect> Rects()
    {
        std::map<std::string, Rect> out;
        std::function<void(GameObject&)> walk = [&](GameObject& go) {
            if (auto* rt = go.GetComponent<RectTransform>())
                out[go.Path()] = WorldRect(*rt);
            for (Transform* child : go.GetTransform().Children())
                walk(child->GetGameObject());
        };
        walk(*canvas);
        return out;
    }
    // The panel's pivot moves to its top edge, laid out before the change
    // that follows, so that change alone moves only the bottom edge.
    static void HangFromTop(Tree& t)
    {
        RectOf(t.panel).SetPivot({0.5f, 1.f});
        Canvas::ForceUpdateCanvases();
    }
    // Every object marked, and every group made to forget what it arranged
    // (switched off and on), so the next pass lays out the whole tree anew.
    void MarkEverything()
    {
        std::function<void(Transform&)> walk = [&](Transform& t) {
            t.MarkLayoutDirty();
            if (auto* group = t.GetGameObject().GetComponent<VerticalLayoutGroup>();
                group && group->Enabled()) {
                group->SetEnabled(false);
                group->SetEnabled(true);
            }
            for (Transform* child : t.Children())
                walk(*child);
        };
        walk(canvas->GetTransform());
    }
};

TEST_F(IncrementalLayoutTest, EachKindOfChangeLandsWhereAWholePassPutsIt)
{
    struct Case {
        const char* name;
        std::function<void(Tree&)> change;
    };
    const Case cases[] = {
        {"longer text wraps",
            [](Tree& t) {
                t.label->GetComponent<Text>()->SetText(
                    "Ein viel längerer Text, der über mehrere Zeilen umbrechen muss, weil er breit ist");
            }},
        {"font size", [](Tree& t) { t.label->GetComponent<Text>()->SetFontSize(90); }},
        {"preferred height",
            [](Tree& t) { t.sized->GetComponent<LayoutElement>()->SetPreferredHeight(420.f); }},
        {"child switched off", [](Tree& t) { t.sized->SetActive(false); }},
        {"layout element disabled",
            [](Tree& t) { t.nested->GetComponent<LayoutElement>()->SetEnabled(false); }},
        {"moved to another stack",
            [](Tree& t) { t.sized->GetTransform().SetParent(&t.other->GetTransform(), false); }},
        {"sibling order", [](Tree& t) { t.nested->GetTransform().SetAsFirstSibling(); }},
        {"stack resized",
            [](Tree& t) {
                RectOf(t.panel).SetSizeDelta({600.f, 1000.f});
            }},
        {"spacing", [](Tree& t) { t.panel->GetComponent<VerticalLayoutGroup>()->SetSpacing(60.f); }},
        {"new child",
            [](Tree& t) {
                Ref<GameObject> extra = CreateUiObject("Extra", t.nested);
                extra->AddComponent<LayoutElement>()->SetPreferredHeight(80.f);
            }},
        {"child destroyed", [](Tree& t) { DestroyImmediate(t.label); }},
        {"layout moved by hand",
            [](Tree& t) {
                t.sized->GetTransform().SetLocalPosition({5.f, 5.f, 0.f});
            }},
        // A stack hanging from its top edge (a list's content) that only
        // grows or shrinks at the bottom may keep its children where they
        // are, but not when they no longer fit, share spare room or
        // changed themselves.
        {"taller at the bottom edge",
            [](Tree& t) {
                HangFromTop(t);
                RectOf(t.panel).SetSizeDelta({800.f, 1600.f});
            }},
        {"taller at the bottom edge, a child changed too",
            [](Tree& t) {
                HangFromTop(t);
                RectOf(t.panel).SetSizeDelta({800.f, 1600.f});
                t.sized->GetComponent<LayoutElement>()->SetPreferredHeight(420.f);
            }},
        {"shorter at the bottom edge than the children want",
            [](Tree& t) {
                HangFromTop(t);
                RectOf(t.panel).SetSizeDelta({800.f, 300.f});
            }},
        {"taller at the bottom edge, spare room shared",
            [](Tree& t) {
                t.panel->GetComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(true);
                HangFromTop(t);
                RectOf(t.panel).SetSizeDelta({800.f, 1600.f});
            }},
        {"taller at the bottom edge, a child left out of the stack",
            [](Tree& t) {
                t.sized->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
                Stretch(RectOf(t.sized), 0.f, 0.f, 0.f, 0.f);
                HangFromTop(t);
                RectOf(t.panel).SetSizeDelta({800.f, 1600.f});
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t = Build();
        c.change(t);
        Canvas::ForceUpdateCanvases();
        const auto incremental = Rects();
        MarkEverything();
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(incremental, Rects());
        DestroyImmediate(t.panel);
        DestroyImmediate(t.other);
    }
}

TEST_F(IncrementalLayoutTest, ScreenSizeChangeReachesStretchedDescendants)
{
    Tree t = Build();
    Stretch(RectOf(t.panel));
    h.Step(1);
    const Rect before = WorldRect(RectOf(t.stretched));
    ASSERT_TRUE(h.Rotate());
    h.Step(1);
    const auto incremental = Rects();
    MarkEverything();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(incremental, Rects());
    EXPECT_NE(WorldRect(RectOf(t.stretched)).width, before.width);
}

// A dialog is built hidden, so its card's stack and fitter have never run
// when it first shows: showing it must lay it out, with no text changed
// on the way (a "please wait" dialog shows as it was built).
TEST_F(IncrementalLayoutTest, ADialogShownForTheFirstTimeIsLaidOut)
{
    Ref<GameObject> dialog = CreateModalDialog(canvas, "Dialog", "Titel",
        "Ein Hinweis, der länger ist als eine Zeile und darum umbrechen muss, bevor der Knopf kommt", "OK");
    h.Step(2);
    dialog->SetActive(true);
    h.Step(1);
    const auto incremental = Rects();
    MarkEverything();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(incremental, Rects());
}

TEST_F(IncrementalLayoutTest, CleanSubtreeIsNotVisitedAgain)
{
    Ref<GameObject> quiet = CreateUiObject("Quiet", canvas);
    auto* counter = quiet->AddComponent<VisitCounter>();
    Ref<GameObject> busy = CreateUiObject("Busy", canvas);
    Text* text = CreateText(busy, "Clock", "0", 44, Color::Black());
    h.Step(3);
    const int settled = counter->visits;
    for (int i = 1; i <= 10; ++i) {
        text->SetText(std::to_string(i));
        h.Step(1);
    }
    EXPECT_EQ(counter->visits, settled);
    RectOf(quiet).SetSizeDelta({300.f, 300.f});
    h.Step(1);
    EXPECT_EQ(counter->visits, settled + 1);
}

class ListCullingTest : public UiFixture {
protected:
    // 300 rows of 150 px in a 1000 px viewport.
    ScrollRect* MakeList()
    {
        Ref<GameObject> area = CreateUiObject("Area", canvas);
        RectOf(area).SetSizeDelta({1000.f, 1000.f});
        ScrollRect* s = CreateScrollView(area, "Scroll");
        Ref<GameObject> content(&s->Content()->GetGameObject());
        for (int i = 0; i < 300; ++i)
            CreateListRow(
                content, "Row" + std::to_string(i), std::to_string(i), "Gerät " + std::to_string(i));
        h.Step(2);
        return s;
    }
};

TEST_F(ListCullingTest, OnlyTheRowsInTheViewportAreDrawnAndHit)
{
    auto renderer = Renderer2D::CreateOffscreen(Screen::Width(), Screen::Height());
    ASSERT_TRUE(renderer);
    ui.SetRenderer(renderer.get());
    ScrollRect* s = MakeList();
    h.Step(1);
    // Seven rows fit the viewport (a part of an eighth); each has two labels.
    const uint64_t first = renderer->Stats().textRasterized;
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, 2u * 8u + 4u) << "labels outside the viewport were rasterised";

    // Far down the list, the rows in view are drawn and take taps; the
    // ones scrolled away do not.
    s->SetVerticalNormalizedPosition(0.5f);
    h.Step(2);
    int clicked = -1;
    std::vector<Connection> connections;
    for (int i = 0; i < 300; ++i)
        connections.push_back(Get<Button>("Canvas/Area/Scroll/Viewport/Content/Row" + std::to_string(i))
                                  ->OnClick()
                                  .Connect([&clicked, i] { clicked = i; }));
    h.Tap({540.f, 960.f});
    ASSERT_GE(clicked, 0) << "no row took the tap";
    const Rect row
        = WorldRect(*Get<RectTransform>("Canvas/Area/Scroll/Viewport/Content/Row" + std::to_string(clicked)));
    EXPECT_LE(row.y, 960.f);
    EXPECT_GE(row.YMax(), 960.f);
    EXPECT_GT(clicked, 100);
    const auto pixel = renderer->ReadPixel(540, 1920 - static_cast<int>(row.y) - 1);
    ASSERT_TRUE(pixel);
    EXPECT_LT(pixel->r, 0xF0) << "the divider of the row in view was not drawn";
    ui.SetRenderer(nullptr);
}

// The frame that lays a long list out also draws it from the placement
// (no row left marked by its own layout), and a content sized to its rows
// after a rebuild keeps the scroll bar while it is collapsed to be measured.
TEST_F(ListCullingTest, TheFrameThatPlacesTheRowsCanCullWithThePlacement)
{
    Ref<GameObject> area = CreateUiObject("Area", canvas);
    RectOf(area).SetSizeDelta({1000.f, 1000.f});
    ScrollRect* s = CreateScrollView(area, "Scroll");
    Ref<GameObject> content(&s->Content()->GetGameObject());
    h.Step(1);
    for (int i = 0; i < 300; ++i)
        CreateListRow(content, "Row" + std::to_string(i), std::to_string(i), "Gerät " + std::to_string(i));
    Canvas::ForceUpdateCanvases();
    EXPECT_NE(content->GetComponent<VerticalLayoutGroup>()->CurrentPlacement(), nullptr);
}

TEST_F(ListCullingTest, ARebuiltListKeepsItsBarWhileItsContentIsMeasured)
{
    Ref<GameObject> area = CreateUiObject("Area", canvas);
    RectOf(area).SetSizeDelta({1000.f, 1000.f});
    ScrollRect* s = CreateScrollView(area, "Scroll");
    s->SetFitContentHeight(false);
    Ref<GameObject> content(&s->Content()->GetGameObject());
    auto* sizing = content->AddComponent<ContentSizeScript>();
    sizing->RefreshOnEnableFlag = false;
    std::vector<Ref<GameObject>> rows;
    auto rebuild = [&](int count) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            DestroyImmediate(*it);
        rows.clear();
        // Rows keep their height in a content collapsed to be measured.
        for (int i = 0; i < count; ++i) {
            Button* row = CreateListRow(content, "Row" + std::to_string(i), "1", "Gerät");
            row->GetGameObject().GetComponent<LayoutElement>()->SetMinHeight(theme::kRowHeight);
            rows.emplace_back(&row->GetGameObject());
        }
        ContentSizeScript::Refresh();
    };
    auto rowWidth = [&] { return rows.front()->GetComponent<RectTransform>()->RectSize().x; };
    auto barShown = [&] { return s->VerticalScrollbar()->GetGameObject().ActiveSelf(); };

    h.Step(1);
    rebuild(300);
    h.Step(2);
    ASSERT_TRUE(barShown());
    const float narrow = rowWidth();
    rebuild(300);
    EXPECT_TRUE(barShown());
    EXPECT_FLOAT_EQ(rowWidth(), narrow) << "the rows were laid out without the bar while being measured";
    h.Step(1);
    EXPECT_FLOAT_EQ(rowWidth(), narrow);

    // A short list gives the bar's room back to the rows once measured.
    rebuild(2);
    h.Step(2);
    EXPECT_FALSE(barShown());
    EXPECT_GT(rowWidth(), narrow);
}

} // namespace
} // namespace kwo::platform::testing
