/*
 * Checks how ContentSizeScript fits a rectangle to the rows below it: which objects count, how
 * bounds and offset act, and when a resize comes by itself. The fixture builds a canvas, one
 * content area and eight rows in a scene of its own; a test picks the visible rows with ShowRows,
 * triggers a resize and compares the size. The trigger is either the static Refresh, which works
 * on active instances, or frames run with Step. A test that must not see a leftover pass from an
 * enable first runs four frames.
 */
#include "ui/ContentSizeScript.h"

#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/VerticalLayoutGroupScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace kwo {
namespace {

using platform::Canvas;
using platform::GameObject;
using platform::RectTransform;
using platform::Ref;
using platform::Vector2;

constexpr float kRowHeight = 100.f;
constexpr float kRowWidth = 400.f;

// A canvas with a scroll content area at its top (full width, height
// managed) holding up to eight rows of 400 x 100 stacked downwards.
class ContentSizeScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen's state lives outside the fixture and one test rotates it, so it is reset
        // before and after each test to keep a changed size from reaching the next one.
        platform::Screen::Reset();
        platform::Scene::LoadScope load(mScene);
        mCanvas = GameObject::Create("Canvas");
        mCanvas->AddComponent<RectTransform>();
        mCanvas->AddComponent<Canvas>();
        mContent = MakeContent("Content");
        mCss = mContent->GetComponent<ContentSizeScript>();
        for (int i = 0; i < 8; ++i)
            mRows.push_back(MakeRow(mContent, i));
    }
    void TearDown() override { platform::Screen::Reset(); }

    // Stretched across the canvas, so a width delta of 0 means the canvas width, while the height
    // is the delta itself. The top pivot makes the area grow downwards. The starting height of 10
    // is no multiple of a row's height, so an area that was never resized can be told apart.
    Ref<GameObject> MakeContent(const char* name)
    {
        Ref<GameObject> content = GameObject::Create(name, mCanvas);
        auto* rt = content->AddComponent<RectTransform>();
        rt->SetAnchors({0.f, 1.f}, {1.f, 1.f});
        rt->SetPivot({0.5f, 1.f});
        rt->SetSizeDelta({0.f, 10.f});
        content->AddComponent<ContentSizeScript>();
        return content;
    }
    // The index fixes the place as well as the name: row 9 starts 900 below the parent's top and
    // ends at 1000, even if no rows lie above it.
    static Ref<GameObject> MakeRow(Ref<GameObject> parent, int index)
    {
        Ref<GameObject> row = GameObject::Create("Row" + std::to_string(index), parent);
        auto* rt = row->AddComponent<RectTransform>();
        rt->SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        rt->SetPivot({0.5f, 1.f});
        rt->SetSizeDelta({kRowWidth, kRowHeight});
        rt->SetAnchoredPosition({0.f, -kRowHeight * static_cast<float>(index)});
        return row;
    }
    // Switches only the fixture's own eight rows; rows a test adds with MakeRow stay as they are.
    void ShowRows(int n)
    {
        for (int i = 0; i < static_cast<int>(mRows.size()); ++i)
            mRows[static_cast<size_t>(i)]->SetActive(i < n);
    }
    static Vector2 SizeOf(Ref<GameObject> obj) { return obj->GetComponent<RectTransform>()->RectSize(); }
    float Height() const { return SizeOf(mContent).y; }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            mScene.RunUpdate();
    }

    // Declared before the scope and the references, so it is constructed before them and destroyed
    // after them.
    platform::Scene mScene;
    platform::Scene::Scope mScope{mScene};
    Ref<GameObject> mCanvas, mContent;
    ContentSizeScript* mCss = nullptr;
    std::vector<Ref<GameObject>> mRows;
};

TEST_F(ContentSizeScriptTest, HeightFollowsTheVisibleRowsWithinItsBounds)
{
    struct Case {
        const char* what;
        int rows;
        Vector2 min, max, offset;
        float height;
    };
    // The expected height is 100 per visible row plus the offset, raised to the minimum and cut to
    // the maximum if that is above zero. With five rows and an offset of 40 that makes 540, which
    // a maximum of 520 cuts to 520.
    const Case cases[] = {
        {"five rows", 5, {}, {}, {}, 500.f},
        {"upper bound applies", 5, {}, {0.f, 300.f}, {}, 300.f},
        {"zero is no upper bound", 5, {}, {0.f, 0.f}, {}, 500.f},
        {"negative is no upper bound", 5, {}, {0.f, -1.f}, {}, 500.f},
        {"content below the minimum", 2, {0.f, 800.f}, {}, {}, 800.f},
        {"offset is added", 5, {}, {}, {0.f, 40.f}, 540.f},
        {"offset counts against the upper bound", 5, {}, {0.f, 520.f}, {0.f, 40.f}, 520.f},
        {"no rows gives the minimum", 0, {0.f, 50.f}, {}, {}, 50.f},
        {"no rows gives the offset", 0, {}, {}, {0.f, 30.f}, 30.f},
        {"inactive rows add nothing", 3, {}, {}, {}, 300.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowRows(c.rows);
        // Each case sets the three vectors anew, so no bound or offset carries over from the case
        // before.
        mCss->MinSize = c.min;
        mCss->MaxSize = c.max;
        mCss->SizeOffset = c.offset;
        ContentSizeScript::Refresh();
        EXPECT_FLOAT_EQ(Height(), c.height);
        EXPECT_FLOAT_EQ(SizeOf(mContent).x, SizeOf(mCanvas).x) << "the width is not managed";
    }
}

TEST_F(ContentSizeScriptTest, RowsInsideAPlainObjectStillCount)
{
    // A grouping object without a rectangle adds nothing itself, but its rows do.
    const Ref<GameObject> group = GameObject::Create("Group", mContent);
    // These two end at 900 and 1000, far below the two visible fixture rows, which end at 200. The
    // height is therefore 1000 only if the search goes down through the group.
    MakeRow(group, 8);
    MakeRow(group, 9);
    ShowRows(2);
    ContentSizeScript::Refresh();
    EXPECT_FLOAT_EQ(Height(), 1000.f);
}

// A part hanging out below the last row counts unless only the rows do.
TEST_F(ContentSizeScriptTest, PartsOfTheRowsCountUnlessOnlyTheRowsAreMeasured)
{
    // Hangs from the bottom edge of row 1, which lies at 200, and reaches 150 further down to 350.
    Ref<GameObject> part = GameObject::Create("Part", mRows[1]);
    auto* rt = part->AddComponent<RectTransform>();
    rt->SetAnchors({0.5f, 0.f}, {0.5f, 0.f});
    rt->SetPivot({0.5f, 1.f});
    rt->SetSizeDelta({50.f, 150.f});
    ShowRows(2);
    const struct {
        bool childrenOnly;
        float height;
    } cases[] = {{false, 350.f}, {true, 200.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.childrenOnly ? "rows only" : "rows and their parts");
        mCss->ChildrenOnlyFlag = c.childrenOnly;
        ContentSizeScript::Refresh();
        EXPECT_FLOAT_EQ(Height(), c.height);
    }
}

TEST_F(ContentSizeScriptTest, HorizontalSizingManagesTheWidthOnly)
{
    mCss->VerticalFlag = false;
    mCss->HorizontalFlag = true;
    mCss->SizeOffset = {20.f, 0.f};
    ShowRows(3);
    // Read after the rows are switched but before the refresh, so the comparison shows that the
    // refresh itself left the height alone.
    const float heightBefore = Height();
    ContentSizeScript::Refresh();
    EXPECT_FLOAT_EQ(SizeOf(mContent).x, kRowWidth + 20.f);
    EXPECT_FLOAT_EQ(Height(), heightBefore);
}

TEST_F(ContentSizeScriptTest, ScaledContentIsMeasuredInItsOwnUnits)
{
    // The rows' world corners carry the content's scale; measuring in the
    // content's own orientation and scale gives the unscaled height.
    mContent->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    ShowRows(4);
    ContentSizeScript::Refresh();
    EXPECT_FLOAT_EQ(Height(), 400.f);
}

TEST_F(ContentSizeScriptTest, RefreshSkipsInactiveInstances)
{
    const Ref<GameObject> other = MakeContent("Other");
    MakeRow(other, 0);
    ShowRows(5);
    ContentSizeScript::Refresh();
    ASSERT_FLOAT_EQ(SizeOf(other).y, 100.f);

    other->SetActive(false);
    // Uses up the passes still due from the enable, so that only the refresh below could change
    // the size. The row added next would make it 200.
    Step(4);
    MakeRow(other, 1);
    ShowRows(2);
    ContentSizeScript::Refresh();
    EXPECT_FLOAT_EQ(Height(), 200.f);
    EXPECT_FLOAT_EQ(SizeOf(other).y, 100.f) << "the inactive list keeps its size";
}

TEST_F(ContentSizeScriptTest, EnablingResizesOverThreeFramesAndTheNewestEnableWins)
{
    ShowRows(1);
    Step(4);
    ASSERT_FLOAT_EQ(Height(), 100.f) << "resized when it was first enabled";

    mContent->SetActive(false);
    mContent->SetActive(true);
    Step(2); // passes at the enable and at two ticks
    // Enabled again while the first task still has its last tick to go.
    mContent->SetActive(false);
    mContent->SetActive(true);
    struct Tick {
        int rows;
        float height;
    };
    // The newest task runs one pass now and one at each of the next two ticks; then none.
    const Tick ticks[] = {{2, 200.f}, {3, 300.f}, {4, 300.f}, {5, 300.f}};
    int n = 0;
    for (const Tick& t : ticks) {
        SCOPED_TRACE(n++);
        ShowRows(t.rows);
        Step();
        EXPECT_FLOAT_EQ(Height(), t.height);
    }
}

TEST_F(ContentSizeScriptTest, WithoutRefreshOnEnableItResizesOnlyOnceAtStart)
{
    Ref<GameObject> other;
    ContentSizeScript* css = nullptr;
    {
        // The flag has to be cleared before the component is enabled, which the load scope puts
        // off until it closes. An enable with the flag still set would have changed the height of
        // 10 checked below.
        platform::Scene::LoadScope load(mScene);
        other = MakeContent("Other");
        css = other->GetComponent<ContentSizeScript>();
        css->RefreshOnEnableFlag = false;
        MakeRow(other, 0);
    }
    EXPECT_FLOAT_EQ(SizeOf(other).y, 10.f) << "nothing before its first frame";
    Step(4);
    EXPECT_FLOAT_EQ(SizeOf(other).y, 100.f);
    // A second row would make the height 200 if switching the object off and on caused a resize.
    MakeRow(other, 1);
    other->SetActive(false);
    other->SetActive(true);
    Step(4);
    EXPECT_FLOAT_EQ(SizeOf(other).y, 100.f);
}

TEST_F(ContentSizeScriptTest, ScreenSizeChangeResizesEveryActiveInstanceWhenAsked)
{
    Step(4);
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        ShowRows(2);
        mCss->RefreshIfScreenSizeChangedFlag = flag;
        ContentSizeScript::Refresh();
        ASSERT_FLOAT_EQ(Height(), 200.f);
        // Makes the current height out of date, so any resize would show as 600. In the second
        // round this also shows that the rotation made while the flag was off is not caught up on
        // later.
        ShowRows(6);
        Step();
        EXPECT_FLOAT_EQ(Height(), 200.f) << "no resize while the screen stays";
        ASSERT_TRUE(platform::Screen::Rotate());
        Step();
        EXPECT_FLOAT_EQ(Height(), flag ? 600.f : 200.f);
    }
}

TEST_F(ContentSizeScriptTest, DestroyedInstancesLeaveTheRefreshList)
{
    const Ref<GameObject> other = MakeContent("Other");
    platform::Destroy(other);
    // A frame passes after the destroy, then the refresh must cope with a list that once held the
    // destroyed instance and still resize the remaining one.
    Step();
    ShowRows(3);
    ContentSizeScript::Refresh();
    EXPECT_FLOAT_EQ(Height(), 300.f);
}

TEST_F(ContentSizeScriptTest, StackedChildPublishesItsHeightAndContentSizingSeesIt)
{
    Ref<GameObject> stack;
    VerticalLayoutGroupScript* vlgs = nullptr;
    {
        platform::Scene::LoadScope load(mScene);
        stack = GameObject::Create("Stack", mContent);
        auto* rt = stack->AddComponent<RectTransform>();
        rt->SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        rt->SetPivot({0.5f, 1.f});
        rt->SetSizeDelta({kRowWidth, 10.f});
        // The test adds no layout group or layout element to the stack itself; the ones it reads
        // further down come from this component.
        vlgs = stack->AddComponent<VerticalLayoutGroupScript>();
        vlgs->AdjustHeightFlag = true;
        vlgs->Top = 5;
        vlgs->Buttom = 7;
        vlgs->Spacing = 10.f;
        // Rows of a real list state their height, as their texts would.
        for (int i = 0; i < 3; ++i)
            MakeRow(stack, i)->AddComponent<platform::LayoutElement>()->SetPreferredHeight(kRowHeight);
        // The list lays out its children by their minimum size, so the stack is as tall as it publishes.
        mContent->AddComponent<platform::VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
    }
    // Hides the fixture's rows, leaving the stack as the only thing that gives the content its
    // height.
    ShowRows(0);
    auto* group = stack->GetComponent<platform::VerticalLayoutGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Padding().top, 5);
    EXPECT_EQ(group->Padding().bottom, 7);
    EXPECT_FLOAT_EQ(group->Spacing(), 10.f);

    ContentSizeScript::Refresh();
    // Top padding 5, three rows of 100, two gaps of 10 and bottom padding 7 make 332.
    const float stacked = 5.f + 3 * kRowHeight + 2 * 10.f + 7.f;
    EXPECT_FLOAT_EQ(stack->GetComponent<platform::LayoutElement>()->MinHeight(), stacked);
    EXPECT_FLOAT_EQ(vlgs->Element()->MinHeight(), stacked);
    EXPECT_FLOAT_EQ(SizeOf(stack).y, stacked);
    EXPECT_FLOAT_EQ(Height(), stacked);

    // A copy (as list rows are made) carries one group and one element, not two.
    const Ref<GameObject> copy = platform::Instantiate(stack, mContent);
    EXPECT_EQ(copy->GetComponents<platform::VerticalLayoutGroup>().size(), 1u);
    EXPECT_EQ(copy->GetComponents<platform::LayoutElement>().size(), 1u);
    // The copied script must point to the group on its own object; one still tied to the
    // original's group would lay out the wrong list.
    EXPECT_EQ(copy->GetComponent<VerticalLayoutGroupScript>()->Group(),
        copy->GetComponent<platform::VerticalLayoutGroup>());
}

} // namespace
} // namespace kwo
