/*
 * Renders into an offscreen surface and checks real pixels, the number of text rasterisations and
 * texture uploads, and texture decoding. The page tests build objects, step the harness so that
 * layout and drawing settle, call RenderNow, and read pixels or save a PNG before EndFrame. Two
 * vertical directions meet here: screen pixels count down from the top, while world coordinates
 * and texture rows count up from the bottom, so most expected positions involve a flip.
 */
#include "UiFixture.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshGraphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRuntime.h"
#include "ui/DemoPage.h"
#include "ui/Theme.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kwo::platform::testing {
namespace {

// A file that cannot be opened yields an empty vector rather than an error; the tests notice it
// when decoding returns null. Binary mode keeps the bytes free of newline translation.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares red, green and blue separately and ignores alpha. The tolerance allows for rounding
// when a float colour is turned into 8-bit channels and drawn.
bool Near(Color32 a, const Color& b, int tolerance = 3)
{
    const Color32 q = Color32::From(b);
    return std::abs(a.r - q.r) <= tolerance && std::abs(a.g - q.g) <= tolerance
        && std::abs(a.b - q.b) <= tolerance;
}

// Runs a UiRuntime on a 540 x 960 surface, half the reference size, so canvas units and pixels
// differ and a mix-up of the two shows. The renderer may be null if it could not be created; the
// tests assert on it themselves because gtest's ASSERT macros cannot be used in a constructor.
class RenderTest : public ::testing::Test {
protected:
    RenderTest()
        : mScope(h.GetScene())
        , renderer(Renderer2D::CreateOffscreen(540, 960))
    {
        // Set before the runtime is created, because the size callback passed to it reads the
        // Screen values.
        Screen::SetResolution(540, 960);
        ui = std::make_unique<UiRuntime>(
            h.App(),
            [] {
                return std::pair{Screen::Width(), Screen::Height()};
            },
            renderer.get());
    }
    // A point of an object's rectangle in screen pixels, y down (fx, fy in 0..1 from the lower left).
    Vector2 ScreenPoint(std::string_view path, float fx, float fy)
    {
        Canvas::ForceUpdateCanvases();
        auto* rt = h.Find(path)->GetComponent<RectTransform>();
        // Corner 0 is the lower left and corner 2 the upper right, so the two span the rectangle
        // and fx, fy interpolate between them.
        const auto c = rt->GetWorldCorners();
        const float scale = h.Find("Canvas")->GetComponent<Canvas>()->ScaleFactor();
        const float x = c[0].x + (c[2].x - c[0].x) * fx;
        const float y = c[0].y + (c[2].y - c[0].y) * fy;
        // Turns canvas units into pixels and flips y. At scale 0.5 the world point (100, 1900)
        // becomes (50, 960 - 950) = (50, 10), near the top left of the screen.
        return {x * scale, 960.f - y * scale};
    }

    // The order of these members matters. The scope needs the harness's scene, and the runtime
    // holds a raw pointer to the renderer; destruction runs in reverse, so the runtime goes before
    // the renderer and the harness goes last.
    Harness h;
    Scene::Scope mScope;
    std::unique_ptr<Renderer2D> renderer;
    std::unique_ptr<UiRuntime> ui;
};

TEST_F(RenderTest, ScreenshotOfTheDemoPageShowsTheThemeWhereTheLayoutPutsIt)
{
    ASSERT_NE(renderer, nullptr);
    demo::BuildDemoPage();
    h.Step(3);
    ui->RenderNow();
    const std::string path = (std::filesystem::path(h.DataFolder()) / "demo.png").string();
    ASSERT_TRUE(renderer->SavePng(path));
    renderer->EndFrame();

    auto shot = Texture2D::FromImage(ReadFile(path));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->Width(), 540);
    ASSERT_EQ(shot->Height(), 960);
    // Row 0 of a texture is the bottom row; the screenshot's top is row 959.
    auto at = [&](Vector2 p) { return shot->GetPixel32(static_cast<int>(p.x), 959 - static_cast<int>(p.y)); };
    struct Spot {
        const char* what;
        const char* path;
        float fx, fy;
        Color expected;
    };
    // The points are chosen to miss text: the header is sampled near its lower right end, buttons
    // close to their left edge and the field towards its right end, where only the fill is
    // expected.
    const Spot spots[] = {
        {"header bar", "Canvas/DemoPage/Header", 0.98f, 0.1f, theme::kPrimary},
        {"page background between controls", "Canvas/DemoPage/Area", 0.02f, 0.5f, theme::kBackground},
        {"primary button fill", "Canvas/DemoPage/Area/Scroll/Viewport/Content/DialogButton", 0.05f, 0.5f,
            theme::kPrimary},
        {"secondary button fill", "Canvas/DemoPage/Area/Scroll/Viewport/Content/CancelButton", 0.05f, 0.5f,
            theme::kSurface},
        {"field fill", "Canvas/DemoPage/Area/Scroll/Viewport/Content/NameField/Field", 0.9f, 0.5f,
            theme::kSurface},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.what);
        const Color32 px = at(ScreenPoint(s.path, s.fx, s.fy));
        EXPECT_TRUE(Near(px, s.expected)) << int(px.r) << "," << int(px.g) << "," << int(px.b);
    }
    // The title is drawn: white glyph pixels inside the header's text area.
    bool white = false;
    const Vector2 a = ScreenPoint("Canvas/DemoPage/Header/Title", 0.f, 0.f);
    const Vector2 b = ScreenPoint("Canvas/DemoPage/Header/Title", 0.5f, 1.f);
    // With y pointing down, b (the top) has the smaller y, so the loop runs from b to a. The left
    // half of the title's rectangle is enough, and the search stops at the first white pixel.
    for (int y = static_cast<int>(b.y); y < static_cast<int>(a.y) && !white; ++y)
        for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x) && !white; ++x)
            white = Near(at({static_cast<float>(x), static_cast<float>(y)}), Color::White(), 10);
    EXPECT_TRUE(white);
}

TEST_F(RenderTest, UnchangedLabelsAreNotRasterisedAgain)
{
    ASSERT_NE(renderer, nullptr);
    demo::BuildDemoPage();
    h.Step(2);
    // The first steps rasterise each label once; from here on the counter may move only when a
    // text really changes.
    const uint64_t settled = renderer->Stats().textRasterized;
    h.Step(5);
    EXPECT_EQ(renderer->Stats().textRasterized, settled);

    // A colour change is a tint of the same picture.
    auto* title = h.Find("Canvas/DemoPage/Header/Title")->GetComponent<Text>();
    title->SetColor(theme::kError);
    h.Step(1);
    EXPECT_EQ(renderer->Stats().textRasterized, settled);
    title->SetText("Neu");
    h.Step(3);
    // Exactly one more, although three steps were drawn: the new picture is made once and then
    // reused.
    EXPECT_EQ(renderer->Stats().textRasterized, settled + 1);
}

TEST_F(RenderTest, ChangedTexturePixelsAreUploadedOncePerApply)
{
    ASSERT_NE(renderer, nullptr);
    Ref<GameObject> canvas = widgets::CreateCanvas();
    Image* img = widgets::CreateImage(canvas, "Picture", Color::White());
    widgets::Stretch(*img->Rect());
    auto tex = Texture2D::Create(2, 2);
    // Point filtering keeps the four texels as hard-edged quarters of 270 x 480 pixels, so the
    // colours can be compared exactly.
    tex->SetFilter(FilterMode::Point);
    tex->Fill({255, 0, 0, 255});
    tex->SetPixel32(0, 1, {0, 0, 255, 255}); // top-left once upright
    tex->Apply();
    img->SetTexture(tex);
    h.Step(1);
    const uint64_t uploads = renderer->Stats().textureUploads;
    h.Step(3);
    EXPECT_EQ(renderer->Stats().textureUploads, uploads);

    // Texel (1, 0) is in the bottom row and so shows at the lower right. The count may rise only
    // after Apply, and by one.
    tex->SetPixel32(1, 0, {0, 255, 0, 255});
    tex->Apply();
    ui->RenderNow();
    EXPECT_EQ(renderer->Stats().textureUploads, uploads + 1);
    EXPECT_EQ(renderer->ReadPixel(10, 10), (Color32{0, 0, 255, 255})); // upper left
    EXPECT_EQ(renderer->ReadPixel(530, 950), (Color32{0, 255, 0, 255})); // lower right
    EXPECT_EQ(renderer->ReadPixel(530, 10), (Color32{255, 0, 0, 255}));
    renderer->EndFrame();
}

// A sprite's quad on a page: a large picture that is wider than tall (a
// camera picture, scaled to its place) on most of a phone's width, upright
// and turned a quarter, lands with each corner of the picture in its place
// and the right way round.
TEST(MeshGraphicTest, AMeshOnACanvasShowsEachCornerOfALargePictureInItsPlace)
{
    Harness h;
    Scene::Scope scope(h.GetScene());
    Screen::SetResolution(1080, 1920);
    auto renderer = Renderer2D::CreateOffscreen(1080, 1920);
    ASSERT_NE(renderer, nullptr);
    UiRuntime ui(
        h.App(),
        [] {
            return std::pair{Screen::Width(), Screen::Height()};
        },
        renderer.get());
    auto tex = Texture2D::Create(1280, 720);
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // Each quarter of the picture has its own colour: red lower left, green lower right, blue
    // upper left, white upper right, since row 0 is the bottom. A mirrored or wrongly turned
    // picture therefore cannot pass.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            tex->SetPixel32(x, y, y < 360 ? (x < 640 ? red : green) : (x < 640 ? blue : white));
    tex->Apply();
    struct Case {
        float turn;
        // Colours seen at the lower left, lower right, upper left, upper right.
        Color32 ll, lr, ul, ur;
    };
    // A turn of 90 degrees is anticlockwise: the picture's lower left (red) moves to the lower
    // right and its upper left (blue) to the lower left.
    for (const Case& c : {Case{0.f, red, green, blue, white}, Case{90.f, blue, red, white, green}}) {
        SCOPED_TRACE(c.turn);
        Ref<GameObject> canvas = widgets::CreateCanvas();
        Ref<GameObject> go = widgets::CreateUiObject("Quad", canvas);
        go->GetTransform().SetLocalEulerAngles({0.f, 0.f, c.turn});
        // Scaled down to its place, as the receive page fits its preview.
        go->GetTransform().SetLocalScale({0.7687f, 0.7687f, 1.f});
        auto mesh = Mesh::Create();
        // Vertices run lower left, upper left, upper right, lower right. The texture coordinates
        // follow the same order, and the two triangles share the diagonal between vertices 0 and
        // 2.
        mesh->SetVertices(
            {{-640.f, -360.f, 0.f}, {-640.f, 360.f, 0.f}, {640.f, 360.f, 0.f}, {640.f, -360.f, 0.f}});
        mesh->SetUv({{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}});
        mesh->SetTriangles({0, 1, 2, 2, 3, 0});
        go->AddComponent<MeshFilter>()->SetMesh(mesh);
        go->AddComponent<MeshRenderer>()->GetMaterial().SetMainTexture(tex);
        go->AddComponent<MeshGraphic>();
        h.Step(1);
        ui.RenderNow();
        // Points a tenth in from each corner and a quarter in, on the screen.
        Canvas::ForceUpdateCanvases();
        const auto corners = go->GetComponent<RectTransform>()->GetWorldCorners();
        const float scale = canvas->GetComponent<Canvas>()->ScaleFactor();
        // Opposite corners have the same midpoint whatever the turn, so this is the quad's centre
        // on the screen, with y flipped to point down.
        const Vector2 mid{(corners[0].x + corners[2].x) * 0.5f * scale,
            1920.f - (corners[0].y + corners[2].y) * 0.5f * scale};
        // Half the width and height as seen on the screen, taken from the mesh rather than from
        // the RectTransform. The quarter turn swaps them; upright, half the width is 640 * 0.7687,
        // about 492 units.
        const float w = (c.turn == 0.f ? 640.f : 360.f) * 0.7687f * scale;
        const float hh = (c.turn == 0.f ? 360.f : 640.f) * 0.7687f * scale;
        for (const float f : {0.5f, 0.9f}) {
            const auto at = [&](float sx, float sy) {
                return *renderer->ReadPixel(
                    static_cast<int>(mid.x + sx * f * w), static_cast<int>(mid.y + sy * f * hh));
            };
            // The second factor is a screen direction with y downwards, so +1 means the lower
            // half.
            EXPECT_EQ(at(-1, 1), c.ll) << f;
            EXPECT_EQ(at(1, 1), c.lr) << f;
            EXPECT_EQ(at(-1, -1), c.ul) << f;
            EXPECT_EQ(at(1, -1), c.ur) << f;
        }
        renderer->EndFrame();
        // Removes this case's page, so the next one does not draw together with it.
        DestroyImmediate(canvas);
    }
}

TEST(Texture2DTest, DecodesPngBottomRowFirstAndRejectsGarbage)
{
    auto r = Renderer2D::CreateOffscreen(4, 2);
    ASSERT_NE(r, nullptr);
    r->BeginFrame(Color::Black());
    r->FillRect({0, 0, 4, 1}, Color(1.f, 0.f, 0.f)); // top row red
    const std::string path = (std::filesystem::temp_directory_path() / "kwo_tex_test.png").string();
    ASSERT_TRUE(r->SavePng(path));
    auto t = Texture2D::FromImage(ReadFile(path));
    std::filesystem::remove(path);
    ASSERT_NE(t, nullptr);
    // The red row was drawn at the top of the surface and must come back as the highest texture
    // row, 1 of 0..1.
    EXPECT_EQ(t->GetPixel32(0, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t->GetPixel32(0, 0), (Color32{0, 0, 0, 255}));

    const std::vector<uint8_t> garbage{0x89, 'P', 'N', 'G', 1, 2, 3};
    // The data starts like a PNG but breaks off within the signature, so a decoder that looked
    // only at the first bytes would be caught out.
    EXPECT_EQ(Texture2D::FromImage(garbage), nullptr);
    EXPECT_FALSE(t->LoadImage({}));
    EXPECT_EQ(t->Width(), 4); // a failed load leaves the texture as it was
    // A 4 x 2 texture needs 8 colours; an array of 3 is refused.
    EXPECT_FALSE(t->SetPixels32(std::vector<Color32>(3)));
    // Sizes from outside are bounded rather than allocated.
    auto huge = Texture2D::Create(1 << 20, -5);
    // The oversized width is cut to the limit and the negative height is raised to 1.
    EXPECT_EQ(huge->Width(), Texture2D::kMaxSide);
    EXPECT_EQ(huge->Height(), 1);
}

TEST(Renderer2DTest, RoundedSurfaceLeavesCornersAndDrawsTheBorder)
{
    auto r = Renderer2D::CreateOffscreen(100, 100);
    ASSERT_NE(r, nullptr);
    r->BeginFrame(Color::Black());
    r->FillRoundedRectWithBorder({0, 0, 100, 100}, 20.f, Color::White(), 2.f, Color(1.f, 0.f, 0.f));
    // The corner pixel is about 28 px from the arc's centre at (20, 20), more than the radius of
    // 20, so the black background must remain.
    EXPECT_EQ(r->ReadPixel(0, 0)->r, 0); // outside the corner arc
    EXPECT_EQ(r->ReadPixel(50, 0), (Color32{255, 0, 0, 255})); // border
    EXPECT_EQ(r->ReadPixel(50, 50), (Color32{255, 255, 255, 255})); // inside
    r->PushClip({0, 0, 10, 10});
    r->FillRect({0, 0, 100, 100}, Color(0.f, 1.f, 0.f));
    r->PopClip();
    // The fill covers the whole surface, but the clip lets it through only in the upper-left 10 x
    // 10 pixels; the centre must stay white.
    EXPECT_EQ(r->ReadPixel(5, 5)->g, 255);
    EXPECT_EQ(r->ReadPixel(50, 50), (Color32{255, 255, 255, 255}));
}

} // namespace
} // namespace kwo::platform::testing
