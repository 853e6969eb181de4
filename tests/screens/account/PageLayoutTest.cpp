// Every page in portrait and in landscape: its controls lie inside the
// screen, below the header bar, and the page body does not run into the
// button bar at the bottom, with its longest message shown.
#include "screens/ScreenScene.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "screens/account/AdminLoginPageScript.h"
#include "screens/account/ChangePasswordPageScript.h"
#include "screens/account/SimplifiedLoginPageScript.h"
#include "screens/account/UserLoginPageScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"

namespace kwo::screens_test {
namespace {

// Edges in world units with y pointing up, so top is larger than bottom and "below" means a
// smaller value.
struct Box {
    float left, bottom, right, top;
};

Box WorldBox(const platform::RectTransform& rt)
{
    // Corner 0 supplies left and bottom, corner 2 the opposite right and top. Two corners describe
    // the box as long as the rectangle is not rotated.
    const auto c = rt.GetWorldCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// The drawn controls of a page: texts and operable controls, active ones only.
std::vector<platform::RectTransform*> Controls(GameObject& page)
{
    // A button with a caption yields two entries, its own rectangle and that of the text, so a
    // caption that overflows its button is measured as well. An object found by both searches is
    // checked twice, which does no harm.
    std::vector<platform::RectTransform*> out;
    for (auto* text : page.GetComponentsInChildren<platform::Text>())
        out.push_back(text->GetGameObject().GetComponent<platform::RectTransform>());
    for (auto* control : page.GetComponentsInChildren<platform::Selectable>())
        out.push_back(control->GetGameObject().GetComponent<platform::RectTransform>());
    return out;
}

// The parameter is the orientation: true for landscape, false for portrait.
class PageLayoutTest : public ::testing::TestWithParam<bool> { };

TEST_P(PageLayoutTest, ControlsStayOnScreenBetweenHeaderAndButtons)
{
    const bool landscape = GetParam();
    SceneOptions options;
    options.screenWidth = landscape ? 1920 : 1080;
    options.screenHeight = landscape ? 1080 : 1920;
    ScreenScene scene(std::move(options));
    scene.Settle();
    const std::string orientation = landscape ? "landscape" : "portrait";

    // Each page with its longest message shown, as the user may see it.
    struct Case {
        // The page is the key used for opening and naming; fill runs once the page is open and
        // brings it into the state to be measured.
        Ref<GameObject> page;
        std::function<void()> fill;
    };
    // The fill functions look their scripts up when they run, not when this table is built,
    // because at this point most of the pages have not been opened yet.
    const std::vector<Case> cases = {
        {scene.mAdminLogin,
            [&] {
                auto* p = scene.PageScript<AdminLoginPageScript>(scene.mAdminLogin);
                p->Error->SetText("Ungültiges Passwort!\n10 Sek. warten");
                p->Error->GetGameObject().SetActive(true);
            }},
        {scene.mUserLogin,
            [&] {
                auto* p = scene.PageScript<UserLoginPageScript>(scene.mUserLogin);
                p->Error->SetText("Ungültiges Passwort!");
                p->Error->GetGameObject().SetActive(true);
            }},
        {scene.mChangeAdmin, [] {}},
        {scene.mChangeUser, [] {}},
        {scene.mSimplified,
            [&] {
                auto* p = scene.PageScript<SimplifiedLoginPageScript>(scene.mSimplified);
                p->Error->SetText("Ungültiges Passwort!");
                p->Error->GetGameObject().SetActive(true);
            }},
        {scene.mSettings, [] {}},
        {scene.mCodeInfo, [] {}},
        {scene.mEditList, [] {}},
        {scene.mEditDevice, [] {}},
        {scene.mSendList, [] {}},
        {scene.mReceive, [] {}},
        {scene.mDeviceList,
            [&] {
                // Pressing the button shows the password panel over the list, so the panel's
                // controls are measured together with those of the page.
                auto* p = scene.PageScript<DeviceInfoListPageScript>(scene.mDeviceList);
                p->SettingsButton->Press();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orientation + " " + c.page->Name());
        // The first page is already current after the boot and must not be opened a second time.
        if (scene.Current() != c.page)
            scene.Open(c.page);
        c.fill();
        // Positions are valid only after layout has run for the new text. The frames let the
        // scripts react, and the forced update applies what is still pending before any corner is
        // read.
        scene.Step(3);
        platform::Canvas::ForceUpdateCanvases();
        GameObject& clone = *scene.Switcher().GetPageClone(c.page);
        // The canvas rectangle stands for the screen, which keeps it in the same space as the
        // controls compared with it.
        const Box screen = WorldBox(*scene.mCanvas->GetComponent<platform::RectTransform>());
        const float headerBottom = screen.top - theme::kHeaderHeight;
        const Ref<GameObject> bar = clone.Find("Buttons");
        // A page without a button bar uses the screen's lower edge instead, so the body check
        // further down needs no special case.
        const float barTop
            = bar ? WorldBox(*bar->GetComponent<platform::RectTransform>()).top : screen.bottom;
        const Ref<GameObject> body = clone.Find("Body");
        for (platform::RectTransform* rt : Controls(clone)) {
            SCOPED_TRACE(rt->GetGameObject().Path());
            const Box b = WorldBox(*rt);
            // Tolerance for rounding in the layout: a control may stick out by half a unit.
            const float eps = 0.5f;
            EXPECT_GE(b.left, screen.left - eps);
            EXPECT_LE(b.right, screen.right + eps);
            // What a scroll view holds may lie below the view's end, as long as
            // the view can scroll there: its content covers the control, and
            // the view itself ends on screen, above the button bar.
            auto* scroll = rt->GetGameObject().GetComponentInParent<platform::ScrollRect>();
            platform::RectTransform* content = scroll ? scroll->Content() : nullptr;
            // Being inside a scroll view is not enough. A scrollbar, for example, belongs to the
            // view but not to its content, does not move with it, and so has to pass the plain
            // check in the other branch.
            if (content && rt->GetTransform().IsChildOf(content->GetTransform())) {
                const Box reach = WorldBox(*content);
                EXPECT_GE(b.bottom, reach.bottom - eps) << "out of reach below its scroll view's content";
                EXPECT_LE(b.top, reach.top + eps) << "out of reach above its scroll view's content";
                // If the view has no viewport of its own, the content rectangle is taken as the
                // visible part.
                const Box view = WorldBox(scroll->Viewport() ? *scroll->Viewport() : *content);
                EXPECT_GE(view.bottom, screen.bottom - eps) << "scroll view ends below the screen";
                // Controls of the bar itself are exempt, as they naturally lie below its upper
                // edge.
                if (bar && !rt->GetTransform().IsChildOf(bar->GetTransform())) {
                    EXPECT_GE(view.bottom, barTop - eps) << "scroll view runs into the button bar";
                }
            } else {
                EXPECT_GE(b.bottom, screen.bottom - eps);
            }
            // Applies to scrolled controls too, so a page is expected to be measured at the top of
            // its scroll range.
            EXPECT_LE(b.top, headerBottom + eps) << "under the header bar";
            // The limit covers everything under Body, scrolled controls included. A page without a
            // Body object skips it.
            const bool inBody = body && rt->GetTransform().IsChildOf(body->GetTransform());
            if (inBody) {
                EXPECT_GE(b.bottom, barTop - eps) << "runs into the button bar";
            }
        }
        // The orientation serves as a folder, so the pictures of the two runs do not overwrite
        // each other.
        EXPECT_TRUE(scene.Screenshot(orientation + "/" + c.page->Name()));
    }
}

// The lambda names the instances, so a failure is reported with /Portrait or /Landscape instead of
// /0 or /1.
INSTANTIATE_TEST_SUITE_P(Orientations, PageLayoutTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "Landscape" : "Portrait"; });

} // namespace
} // namespace kwo::screens_test
