// Textured quads that are axis-aligned rectangles are copied rather than
// filled as triangles: the copy must show the texture the way its
// coordinates run, upright, mirrored or turned by quarters (SDL's software
// triangle filler shows a quarter-turned quad split along this diagonal
// mirrored, so the turns are checked against what they must show).
#include "platform/camera/CameraShot.h"
#include "platform/qr/QrWriter.h"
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
        {"quarter turn clockwise", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
            {kBottomLeft, kTopLeft, kTopRight, kBottomRight}},
        {"quarter turn anticlockwise", {{{1, 1}, {1, 0}, {0, 0}, {0, 1}}},
            {kTopRight, kBottomRight, kBottomLeft, kTopLeft}},
        {"mirrored upside down", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
            {kBottomLeft, kBottomRight, kTopRight, kTopLeft}},
        {"turned and mirrored", {{{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
            {kTopLeft, kBottomLeft, kBottomRight, kTopRight}},
        {"turned the other way and mirrored", {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
            {kBottomRight, kTopRight, kTopLeft, kBottomLeft}},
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

// A camera picture turned a quarter either way at its own size: every
// screen pixel must be the texel the turn puts there, none off by a row or
// a column (the four colours above would not show that).
TEST(QuadCopy, AQuarterTurnedPictureLandsTexelForTexel)
{
    const RgbaImage picture = CameraShot::Take(QrWriter::Write("kwomz7 gedreht", 120),
        {.mFrameWidth = 96,
            .mFrameHeight = 64,
            .mSide = 50,
            .mCenterX = 0.3,
            .mTurnDegrees = 8,
            .mNoise = 12});
    ASSERT_EQ(picture.mWidth, 96);
    auto tex = Texture2D::Create(picture.mWidth, picture.mHeight);
    tex->SetFilter(FilterMode::Point);
    // The texture's rows run bottom-up, the picture's top-down.
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x) {
            const uint8_t* p = picture.Row(y) + static_cast<size_t>(x) * 4;
            tex->SetPixel32(x, picture.mHeight - 1 - y, {p[0], p[1], p[2], 255});
        }
    tex->Apply();
    auto renderer = Renderer2D::CreateOffscreen(100, 120);
    ASSERT_NE(renderer, nullptr);
    const std::array<int, 6> indices{0, 1, 2, 2, 3, 0};
    // On screen the turned picture is 64 wide and 96 tall, at (10, 10).
    const float l = 10.f, t = 10.f, r = 74.f, b = 106.f;
    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "anticlockwise");
        const std::array<Vector2, 4> uv = clockwise
            ? std::array<Vector2, 4>{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}
            : std::array<Vector2, 4>{{{1, 1}, {1, 0}, {0, 0}, {0, 1}}};
        const std::array<ScreenVertex, 4> quad{ScreenVertex{{l, t}, Color::White(), uv[0]},
            ScreenVertex{{r, t}, Color::White(), uv[1]}, ScreenVertex{{r, b}, Color::White(), uv[2]},
            ScreenVertex{{l, b}, Color::White(), uv[3]}};
        renderer->BeginFrame(Color::Black());
        renderer->DrawGeometry(tex, quad, indices);
        int wrong = 0;
        for (int sy = 0; sy < 96; ++sy)
            for (int sx = 0; sx < 64; ++sx) {
                // Turned clockwise, the picture's left column is the top row.
                const int px = clockwise ? sy : picture.mWidth - 1 - sy;
                const int py = clockwise ? picture.mHeight - 1 - sx : sx;
                const uint8_t* want = picture.Row(py) + static_cast<size_t>(px) * 4;
                const auto got = renderer->ReadPixel(10 + sx, 10 + sy);
                ASSERT_TRUE(got);
                if (got->r != want[0] || got->g != want[1] || got->b != want[2])
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(renderer->ReadPixel(9, 9), (Color32{0, 0, 0, 255}));
        EXPECT_EQ(renderer->ReadPixel(74, 106), (Color32{0, 0, 0, 255}));
        renderer->EndFrame();
    }
}

} // namespace
} // namespace kwo::platform
