// The gallery on a turned phone: every page's texts and buttons stay on the
// screen below the header and clear of each other in both orientations, a
// turn rebuilds the open page for the new shape, buttons in the landscape
// columns still take taps, and what a page mover moves keeps to the finger
// on screens of any size.
#include "gallery/Gallery.h"
#include "gallery/GalleryKit.h"
#include "platform/device/Screen.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sound/SoundsScript.h"
#include "ui/OnButtonScript.h"
#include "ui/PageMoveScript.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kwo::gallery {
namespace {

using namespace platform;

// One screen to run the suite on, sized in pixels. The name becomes part of the test's name, so it
// may hold only letters and digits.
struct Shape {
    const char* name;
    int width, height;
};

class GalleryShapeTest : public ::testing::TestWithParam<Shape> {
protected:
    // The size goes to the harness's constructor, so the screen already has its shape when
    // BuildGallery runs inside Boot.
    GalleryShapeTest()
        : h({.screenWidth = GetParam().width, .screenHeight = GetParam().height})
    {
        AttachUi(h);
        h.Boot([&](Scene&) { mRoot = BuildGallery(); });
        // Touch emulations ignore the first half second of an app.
        h.StepSeconds(0.6);
    }
    GalleryScript& Gallery() { return *mRoot->GetComponent<GalleryScript>(); }
    // Opens the page and lets two frames pass before the caller looks at it; the scope is closed
    // before the harness steps.
    void Open(std::string_view name)
    {
        {
            auto scope = h.MakeCurrent();
            ASSERT_TRUE(Gallery().Open(name)) << name;
        }
        h.Step(2);
    }

    Harness h;
    Ref<GameObject> mRoot;
};

// The gallery turns no UI: the lower-left and upper-right corners span it.
Rect Bounds(const RectTransform& rt)
{
    const auto c = rt.GetWorldCorners();
    // Corners (10, 20) and (110, 60) give x 10, y 20, width 100 and height 40.
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Starts at the parent, so the object's own Button does not count. It keeps button captions out of
// the overlap check, where they would collide with the button they lie on.
bool InsideButton(GameObject* go)
{
    for (GameObject* p = go->Parent(); p; p = p->Parent())
        if (p->GetComponent<Button>())
            return true;
    return false;
}

TEST_P(GalleryShapeTest, EveryPagesTextsAndButtonsLieOnTheScreenBelowTheHeaderAndApart)
{
    for (const GalleryPageEntry& entry : GalleryPages()) {
        SCOPED_TRACE(entry.name);
        Open(entry.name);
        auto scope = h.MakeCurrent();
        // The corners read below come from the layout, so it is brought up to date first.
        Canvas::ForceUpdateCanvases();
        // The limits are the canvas's own size and not the shape's pixels, as the header height
        // and the items' corners are measured on the canvas.
        const Vector2 screen = Gallery().Canvas->GetComponent<Canvas>()->Size();
        struct Item {
            std::string name;
            Rect r;
        };
        std::vector<Item> items;
        Ref<GameObject> overlay = Gallery().Page().Overlay;
        for (Text* t : overlay->GetComponentsInChildren<Text>())
            if (!InsideButton(&t->GetGameObject()) && !t->GetText().empty())
                items.push_back({t->GetGameObject().Name(), Bounds(*t->Rect())});
        for (Button* b : overlay->GetComponentsInChildren<Button>())
            items.push_back(
                {b->GetGameObject().Name(), Bounds(*b->GetGameObject().GetComponent<RectTransform>())});
        // Lets rounded edges and neighbours that just touch pass: up to one unit over the border
        // or into each other is accepted.
        constexpr float kSlack = 1.f;
        for (const Item& i : items) {
            EXPECT_GE(i.r.x, -kSlack) << i.name;
            EXPECT_GE(i.r.y, -kSlack) << i.name;
            EXPECT_LE(i.r.x + i.r.width, screen.x + kSlack) << i.name;
            EXPECT_LE(i.r.y + i.r.height, screen.y - theme::kHeaderHeight + kSlack) << i.name;
        }
        // b starts after a, so each pair is compared once and no item with itself.
        for (size_t a = 0; a < items.size(); ++a)
            for (size_t b = a + 1; b < items.size(); ++b) {
                const Rect& p = items[a].r;
                const Rect& q = items[b].r;
                // Two boxes are apart if they clear each other on at least one axis. With p from 0
                // to 100, a q starting at 99 still passes (100 <= 99 + 1); one starting at 98 does
                // not, and the other axes' tests decide.
                const bool apart = p.x + p.width <= q.x + kSlack || q.x + q.width <= p.x + kSlack
                    || p.y + p.height <= q.y + kSlack || q.y + q.height <= p.y + kSlack;
                EXPECT_TRUE(apart) << items[a].name << " overlaps " << items[b].name;
            }
        // Closes the page so that the next one starts from the index.
        Gallery().Back();
    }
}

// The list under the finger moves with the finger's way in scene units,
// whatever the screen's pixels: the mover's gain of 1.3 from where the
// finger left its dead zone (after the first of ten steps).
TEST_P(GalleryShapeTest, ThePageMoversListKeepsToTheFinger)
{
    Open("PageMovePage");
    PageMoveScript* list = nullptr;
    Camera* cam = nullptr;
    {
        auto scope = h.MakeCurrent();
        list = Gallery().Page().World->FindDescendant("List")->GetComponent<PageMoveScript>();
        cam = Gallery().CameraObj->GetComponent<Camera>();
    }
    ASSERT_TRUE(list);
    // The finger goes down on a row of the list itself, found through the camera, so the spot is
    // right for every shape.
    const Vector3 row = list->GetGameObject().FindDescendant("Row3")->GetTransform().Position();
    const Vector3 at = cam->WorldToScreenPoint(row);
    const float before = list->GetTransform().LocalPosition().y;
    // A fifth of the screen's height: 384 pixels on the 1920 high screen, 216 on the 1080 high
    // one.
    const float pixels = static_cast<float>(GetParam().height) * 0.2f;
    h.TouchDown({at.x, at.y});
    for (int i = 1; i <= 10; ++i)
        h.TouchMove({at.x, at.y + pixels * static_cast<float>(i) / 10.f});
    // An orthographic camera shows twice its size over the full screen height.
    const float unitsPerPixel = 2.f * cam->OrthographicSize() / static_cast<float>(GetParam().height);
    // Nine of the ten steps count, each times the gain: 1.3 * 0.9 = 1.17 of the finger's way. That
    // way is 0.2 of the height, or 0.4 of the camera's size in units, so the list should move
    // 0.468 camera sizes whatever the pixels.
    const float expected = 1.3f * 0.9f * pixels * unitsPerPixel;
    EXPECT_NEAR(list->GetTransform().LocalPosition().y - before, expected, expected * 0.02f);
    h.TouchUp({at.x, at.y + pixels});
}

TEST_P(GalleryShapeTest, ThePageMoversStripFlipsToTheNextPage)
{
    Open("PageMovePage");
    PageMoveScript* strip = nullptr;
    GalleryPage page;
    {
        auto scope = h.MakeCurrent();
        page = Gallery().Page();
        strip = page.World->FindDescendant("StripTouch")->GetComponent<PageMoveScript>();
    }
    ASSERT_TRUE(strip);
    // Drags 500 units to the left in six steps, which has to carry the strip from its first page
    // to the one at 1.
    TourDrag(h, page, {300.f, -500.f}, {-200.f, -500.f}, 6);
    h.StepSeconds(1.0);
    // Compared exactly: after the second of waiting the value has to be the whole page number, not
    // a position between two pages.
    EXPECT_EQ(strip->CurrentPage.x, 1.f);
}

TEST_P(GalleryShapeTest, TheSoundPagesButtonsTakeTaps)
{
    Open("SoundPage");
    Ref<GameObject> button;
    {
        auto scope = h.MakeCurrent();
        button = Gallery().Page().Overlay->FindDescendant("FadeInButton");
    }
    ASSERT_TRUE(button);
    // Climbs from the button to the root and puts each name in front, giving a path such as
    // Canvas/.../FadeInButton. The path is not written out because the landscape layout puts
    // columns between the overlay and its buttons.
    std::string path;
    for (GameObject* p = button.Get(); p; p = p->Parent())
        path = std::string(p->Name()) + (path.empty() ? "" : "/" + path);
    ASSERT_TRUE(Click(h, path));
    h.StepSeconds(0.3);
    auto scope = h.MakeCurrent();
    EXPECT_TRUE(SoundsScript::IsPlaying("Ton"));
}

// Window is Portrait at half the pixels, so those two differ only in resolution. The lambda
// appends the shape's name to each test's name.
INSTANTIATE_TEST_SUITE_P(Shapes, GalleryShapeTest,
    ::testing::Values(
        Shape{"Portrait", 1080, 1920}, Shape{"Window", 540, 960}, Shape{"Landscape", 1920, 1080}),
    [](const auto& info) { return std::string(info.param.name); });

// Turned sideways the index shows every row at once, and each opens its page.
TEST(GalleryLandscapeIndexTest, EveryRowIsOnTheScreenAndOpensItsPage)
{
    Harness h({.screenWidth = 1920, .screenHeight = 1080});
    AttachUi(h);
    Ref<GameObject> root;
    h.Boot([&](Scene&) { root = BuildGallery(); });
    h.Step(2);
    for (const GalleryPageEntry& entry : GalleryPages()) {
        SCOPED_TRACE(entry.name);
        // No scrolling first: the tap has to find the row where the layout put it.
        ASSERT_TRUE(Click(h, "Canvas/Index/Area/" + std::string(entry.name)));
        h.Step(2);
        {
            auto scope = h.MakeCurrent();
            EXPECT_EQ(root->GetComponent<GalleryScript>()->CurrentPage(), entry.name);
        }
        ASSERT_TRUE(Click(h, "Canvas/" + std::string(entry.name) + "/Header/BackButton"));
        h.Step(2);
    }
}

TEST(GalleryTurnTest, TurningThePhoneRebuildsTheOpenPageInColumnsAndBack)
{
    Harness h;
    AttachUi(h);
    Ref<GameObject> root;
    h.Boot([&](Scene&) { root = BuildGallery(); });
    h.StepSeconds(0.6);
    // True only when both the world part and the overlay have a Left and a Right child. World is
    // tested first, so a closed page gives false instead of a null access.
    auto columns = [&] {
        auto scope = h.MakeCurrent();
        const GalleryPage& page = root->GetComponent<GalleryScript>()->Page();
        return page.World && page.World->Find("Left") && page.World->Find("Right")
            && page.Overlay->Find("Left") && page.Overlay->Find("Right");
    };
    {
        auto scope = h.MakeCurrent();
        ASSERT_TRUE(root->GetComponent<GalleryScript>()->Open("ButtonsPage"));
    }
    h.Step(2);
    EXPECT_FALSE(columns());
    // A taller window of the same orientation keeps the page as it is.
    const auto world = [&] {
        auto scope = h.MakeCurrent();
        return root->GetComponent<GalleryScript>()->Page().World->InstanceId();
    };
    const int before = world();
    {
        auto scope = h.MakeCurrent();
        Screen::SetResolution(1080, 2100);
    }
    h.Step(2);
    EXPECT_EQ(world(), before);
    {
        auto scope = h.MakeCurrent();
        // Puts the usual size back, so that the turn below starts from 1080 by 1920.
        Screen::SetResolution(1080, 1920);
    }
    ASSERT_TRUE(h.Rotate());
    h.Step(2);
    {
        auto scope = h.MakeCurrent();
        EXPECT_EQ(root->GetComponent<GalleryScript>()->CurrentPage(), "ButtonsPage");
        EXPECT_FALSE(h.IsActive("Canvas/Index"));
    }
    EXPECT_TRUE(columns());
    // A finger where the page says its button shows presses it.
    OnButtonScript* plain = nullptr;
    Vector2 at;
    {
        auto scope = h.MakeCurrent();
        const GalleryPage& page = root->GetComponent<GalleryScript>()->Page();
        plain = page.World->FindDescendant("PlainButton")->GetComponent<OnButtonScript>();
        // Taken from the page as it is after the turn: the same page coordinates now lead to
        // another place on the screen.
        at = TourScreenPoint(page, {0.f, 600.f});
    }
    h.TouchDown(at);
    h.Step();
    // Read while the finger is still down, one frame after the touch.
    EXPECT_TRUE(plain->ButtonPressedFlag);
    h.TouchUp(at);
    // The second turn must take the columns away again, with the page still open until Back.
    ASSERT_TRUE(h.Rotate());
    h.Step(2);
    EXPECT_FALSE(columns());
    {
        auto scope = h.MakeCurrent();
        root->GetComponent<GalleryScript>()->Back();
    }
    h.Step();
    EXPECT_TRUE(h.IsActive("Canvas/Index"));
}

} // namespace
} // namespace kwo::gallery
