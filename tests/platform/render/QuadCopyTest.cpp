// Textured quads that are upright rectangles are copied rather than filled
// as triangles: the copy must show what the triangles would, whichever way
// the texture coordinates run.
#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kwo::platform {
namespace {

constexpr Color32 kBottomLeft{255, 0, 0, 255}, kBottomRight{0, 255, 0, 255}, kTopLeft{0, 0, 255, 255},
    kTopRight{255, 255, 0, 255};

// 8 x 8, one colour per quadrant, rows bottom-up as textures keep them.
std::shared_ptr<Texture2D> Quadrants()
{
    auto tex = Texture2D::Create(8, 8);
    tex->SetFilter(FilterMode::Point);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex->SetPixel32(
                x, y, y < 4 ? (x < 4 ? kBottomLeft : kBottomRight) : (x < 4 ? kTopLeft : kTopRight));
    tex->Apply();
    return tex;
}

// A 80 x 80 quad at (10, 10) on screen (y down) with the given texture
// coordinates at its screen corners top-left, top-right, bottom-right,
// bottom-left; tinted draws go through the triangle filler.
std::array<ScreenVertex, 4> Quad(std::array<Vector2, 4> uv, Color tint = Color::White())
{
    return {ScreenVertex{{10.f, 10.f}, tint, uv[0]}, ScreenVertex{{90.f, 10.f}, tint, uv[1]},
        ScreenVertex{{90.f, 90.f}, tint, uv[2]}, ScreenVertex{{10.f, 90.f}, tint, uv[3]}};
}

TEST(QuadCopy, CopiedQuadsShowTheTextureAsTheTrianglesDo)
{
    auto renderer = Renderer2D::CreateOffscreen(100, 100);
    ASSERT_NE(renderer, nullptr);
    const auto tex = Quadrants();
    const std::array<int, 6> indices{0, 1, 2, 2, 3, 0};
    struct Case {
        const char* name;
        std::array<Vector2, 4> uv;
        // Expected at the screen's top-left, top-right, bottom-right, bottom-left.
        std::array<Color32, 4> seen;
    };
    const Case cases[] = {
        {"upright", {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, {kTopLeft, kTopRight, kBottomRight, kBottomLeft}},
        {"mirrored", {{{1, 1}, {0, 1}, {0, 0}, {1, 0}}}, {kTopRight, kTopLeft, kBottomLeft, kBottomRight}},
        {"upside down", {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}}, {kBottomRight, kBottomLeft, kTopLeft, kTopRight}},
        {"top half", {{{0, 1}, {1, 1}, {1, 0.5f}, {0, 0.5f}}}, {kTopLeft, kTopRight, kTopRight, kTopLeft}},
    };
    const std::array<std::pair<int, int>, 4> spots{{{15, 15}, {85, 15}, {85, 85}, {15, 85}}};
    for (const Case& c : cases) {
        for (const bool tinted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tinted ? ", triangles" : ", copy"));
            // Tinted by a shade the eye cannot see, which forces the triangles.
            const auto quad = Quad(c.uv, tinted ? Color(1.f, 1.f, 1.f, 0.999f) : Color::White());
            renderer->BeginFrame(Color::Black());
            renderer->DrawGeometry(tex, quad, indices);
            for (size_t i = 0; i < spots.size(); ++i) {
                const auto pixel = renderer->ReadPixel(spots[i].first, spots[i].second);
                ASSERT_TRUE(pixel);
                EXPECT_NEAR(pixel->r, c.seen[i].r, 2) << i;
                EXPECT_NEAR(pixel->g, c.seen[i].g, 2) << i;
                EXPECT_NEAR(pixel->b, c.seen[i].b, 2) << i;
            }
            // Outside the quad nothing was drawn.
            EXPECT_EQ(renderer->ReadPixel(5, 5), (Color32{0, 0, 0, 255}));
            renderer->EndFrame();
        }
    }
}

} // namespace
} // namespace kwo::platform
