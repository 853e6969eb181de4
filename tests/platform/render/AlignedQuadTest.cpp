#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace kwo::platform {
namespace {

// A texture `width` texels wide and 16 high with a different colour in
// every texel and the given alpha; the column `seeThrough` (if any) is half
// transparent.
std::shared_ptr<Texture2D> Pattern(uint8_t alpha, FilterMode filter, int width = 16, int seeThrough = -1)
{
    auto t = Texture2D::Create(width, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < width; ++x)
            t->SetPixel32(x, y,
                {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 16), static_cast<uint8_t>(200 - x),
                    x == seeThrough ? uint8_t{128} : alpha});
    t->SetFilter(filter);
    t->Apply();
    return t;
}

std::vector<ScreenVertex> Quad(Rect r, const Color& c)
{
    return {{{r.x, r.y}, c, {0.f, 1.f}}, {{r.XMax(), r.y}, c, {1.f, 1.f}},
        {{r.XMax(), r.YMax()}, c, {1.f, 0.f}}, {{r.x, r.YMax()}, c, {0.f, 0.f}}};
}
const std::vector<int> kTriangles{0, 1, 2, 0, 2, 3};

// The renderer's own quad drawing must give SDL's picture: both frames
// drawn over the same background, compared away from the quad's border
// (where the two fill rules may differ by a pixel).
TEST(AlignedQuadTest, DrawsWhatSdlsTrianglesDraw)
{
    struct Case {
        const char* what;
        Rect rect;
        Color tint;
        uint8_t alpha;
        FilterMode filter;
        bool textured;
        int seeThrough = -1;
    };
    const Case cases[] = {
        {"opaque at its own size", {10, 10, 16, 16}, Color::White(), 255, FilterMode::Bilinear, true},
        {"half transparent", {20, 12, 16, 16}, Color::White(), 128, FilterMode::Bilinear, true},
        {"tinted and faded", {8, 30, 16, 16}, Color(1.f, 0.5f, 0.25f, 0.6f), 255, FilterMode::Bilinear, true},
        {"point filtered, twice the size", {4, 4, 32, 32}, Color::White(), 255, FilterMode::Point, true},
        {"plain colour, half transparent", {5, 5, 40, 20}, Color(0.2f, 0.4f, 0.8f, 0.5f), 255,
            FilterMode::Point, false},
        // Solid rows are copied in runs; a see-through texel inside a run
        // and a row that ends between runs must still come out right.
        {"opaque and wide with a see-through column", {12, 20, 40, 16}, Color::White(), 255,
            FilterMode::Bilinear, true, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tex
            = c.textured ? Pattern(c.alpha, c.filter, static_cast<int>(c.rect.width), c.seeThrough) : nullptr;
        auto ours = Renderer2D::CreateOffscreen(64, 64);
        auto sdl = Renderer2D::CreateOffscreen(64, 64);
        ASSERT_TRUE(ours && sdl);
        const auto v = Quad(c.rect, c.tint);
        ours->BeginFrame(Color::FromHex(0x336699));
        ASSERT_TRUE(ours->DrawAlignedQuad(tex.get(), v, kTriangles));
        sdl->BeginFrame(Color::FromHex(0x336699));
        sdl->DrawGeometry(tex, v, kTriangles);
        int compared = 0;
        for (int y = static_cast<int>(c.rect.y) + 1; y < static_cast<int>(c.rect.YMax()) - 1; ++y)
            for (int x = static_cast<int>(c.rect.x) + 1; x < static_cast<int>(c.rect.XMax()) - 1; ++x) {
                const Color32 a = *ours->ReadPixel(x, y), b = *sdl->ReadPixel(x, y);
                ASSERT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 9)
                    << "at " << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, 100);
        // Outside the quad nothing changed.
        EXPECT_EQ(*ours->ReadPixel(1, 63), Color32::From(Color::FromHex(0x336699)));
        ours->EndFrame();
        sdl->EndFrame();
    }
}

TEST(AlignedQuadTest, LeavesOtherShapesAndScaledSmoothTexturesToSdl)
{
    auto r = Renderer2D::CreateOffscreen(64, 64);
    ASSERT_TRUE(r);
    r->BeginFrame(Color::Black());
    auto smooth = Pattern(255, FilterMode::Bilinear);
    // Drawn at twice its size, a smooth texture needs SDL's filtering.
    EXPECT_FALSE(r->DrawAlignedQuad(smooth.get(), Quad({0, 0, 32, 32}, Color::White()), kTriangles));
    // A turned quad is no rectangle on screen.
    std::vector<ScreenVertex> turned = Quad({10, 10, 20, 20}, Color::White());
    turned[0].position = {12.f, 8.f};
    EXPECT_FALSE(r->DrawAlignedQuad(nullptr, turned, kTriangles));
    // Corners of different colours are a gradient.
    std::vector<ScreenVertex> shaded = Quad({10, 10, 20, 20}, Color::White());
    shaded[2].color = Color::Black();
    EXPECT_FALSE(r->DrawAlignedQuad(nullptr, shaded, kTriangles));
    EXPECT_EQ(*r->ReadPixel(15, 15), Color32::From(Color::Black()));
    r->EndFrame();
}

TEST(AlignedQuadTest, TheClipAndTheSoftEdgesLimitAndFadeTheQuad)
{
    auto r = Renderer2D::CreateOffscreen(64, 64);
    ASSERT_TRUE(r);
    r->BeginFrame(Color::Black());
    r->PushClip({0, 0, 40, 64});
    Renderer2D::SoftClip soft;
    soft.rect = {0, 0, 64, 40};
    soft.top = 20.f;
    ASSERT_TRUE(r->DrawAlignedQuad(nullptr, Quad({0, 0, 64, 64}, Color::White()), kTriangles, &soft));
    r->PopClip();
    EXPECT_EQ(r->ReadPixel(50, 30)->r, 0); // outside the pushed clip
    EXPECT_EQ(r->ReadPixel(20, 50)->r, 0); // below the soft clip's rectangle
    EXPECT_EQ(r->ReadPixel(20, 30)->r, 255); // past the band
    EXPECT_NEAR(r->ReadPixel(20, 10)->r, 128, 8); // half way into the top band
    r->EndFrame();
}

} // namespace
} // namespace kwo::platform
