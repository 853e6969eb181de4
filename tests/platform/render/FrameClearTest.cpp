#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kwo::platform {
namespace {

// The renderer holds a frame's clear back until the first real draw, so a
// page background that covers the whole frame replaces the clear instead of
// painting every pixel twice. Whatever is drawn first must still come before
// that clear, on both targets: the off-screen one blends text itself, a
// window draws text as textures. The window runs on SDL's dummy video driver
// so the test needs no display.
struct Target {
    const char* name;
    std::function<std::unique_ptr<Renderer2D>()> create;
};

std::unique_ptr<Renderer2D> DummyWindow(int w, int h)
{
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return Renderer2D::CreateWindowed("test", w, h);
}

const Target kTargets[] = {
    {"off-screen", [] { return Renderer2D::CreateOffscreen(200, 100); }},
    {"window", [] { return DummyWindow(200, 100); }},
};

// Pixels in `box` that differ from `bg`.
int Inked(const Renderer2D& r, const Rect& box, Color32 bg)
{
    int n = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.YMax()); ++y)
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x)
            if (const auto c = r.ReadPixel(x, y); c && (c->r != bg.r || c->g != bg.g || c->b != bg.b))
                ++n;
    return n;
}

TEST(FrameClearTest, DrawsBeforeTheHeldBackClearSurviveIt)
{
    const Color bgColor{0.95f, 0.96f, 0.97f, 1.f};
    const Color32 bg = Color32::From(bgColor);
    const Rect textBox{0, 0, 200, 50};
    // Each opener is the first thing drawn on the page background; a small
    // opaque fill further down then forces the clear out.
    struct Opener {
        const char* name;
        std::function<void(Renderer2D&)> draw;
    };
    const Opener openers[] = {
        {"text",
            [&](Renderer2D& r) {
                r.DrawText({.text = "Hinweis", .pixelSize = 24}, textBox, VerticalAlign::Top, Color::Black());
            }},
        {"clipped text",
            [&](Renderer2D& r) {
                r.PushClip(textBox);
                r.DrawText({.text = "Hinweis", .pixelSize = 24}, textBox, VerticalAlign::Top, Color::Black());
                r.PopClip();
            }},
        {"rect",
            [&](Renderer2D& r) {
                r.FillRect({10, 10, 20, 20}, Color::Black());
            }},
        {"rounded rect",
            [&](Renderer2D& r) {
                r.FillRoundedRect({10, 10, 40, 20}, 6, Color::Black());
            }},
    };
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        auto r = t.create();
        if (!r && std::string(t.name) == "window")
            GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
        ASSERT_NE(r, nullptr);
        for (const Opener& o : openers) {
            SCOPED_TRACE(o.name);
            r->BeginFrame(Color::White());
            r->FillRect({0, 0, 200, 100}, bgColor);
            o.draw(*r);
            r->FillRect({0, 80, 50, 20}, Color::Black());
            EXPECT_GT(Inked(*r, textBox, bg), 20);
            // The held-back background did reach the frame.
            EXPECT_EQ(Inked(*r, {150, 50, 50, 30}, bg), 0);
            r->EndFrame();
        }
    }
}

// The off-screen target writes opaque fills into its rows itself; a window
// leaves them to SDL. Both must cover exactly the same pixels, at the
// frame's edges and under clips too.
TEST(FrameClearTest, OpaqueFillsCoverTheSamePixelsOnBothTargets)
{
    struct Case {
        const char* name;
        std::function<void(Renderer2D&)> draw;
    };
    const Color red{1.f, 0.f, 0.f, 1.f}, blue{0.f, 0.2f, 0.9f, 1.f};
    const Case cases[] = {
        {"half off the frame",
            [&](Renderer2D& r) {
                r.FillRect({-30.4f, 80.6f, 100, 50}, red);
            }},
        {"past the right edge",
            [&](Renderer2D& r) {
                r.FillRect({180, -5, 40, 40}, red);
            }},
        {"fractional",
            [&](Renderer2D& r) {
                r.FillRect({10.5f, 20.49f, 33.3f, 7.7f}, red);
            }},
        {"one pixel wide",
            [&](Renderer2D& r) {
                r.FillRect({40, 10, 0.6f, 30}, red);
            }},
        {"nested clips",
            [&](Renderer2D& r) {
                r.PushClip({20, 10, 120, 60});
                r.PushClip({50, 0, 200, 30});
                r.FillRect({0, 0, 200, 100}, red);
                r.PopClip();
                r.FillRect({0, 60, 200, 40}, blue);
                r.PopClip();
            }},
        {"empty clip",
            [&](Renderer2D& r) {
                r.PushClip({20, 10, 10, 10});
                r.PushClip({50, 50, 10, 10});
                r.FillRect({0, 0, 200, 100}, red);
                r.PopClip();
                r.PopClip();
            }},
        {"rounded with a border",
            [&](Renderer2D& r) {
                r.FillRoundedRectWithBorder({12, 8, 150, 70}, 14, blue, 3, red);
            }},
        {"rounded, bands of no width",
            [&](Renderer2D& r) {
                r.FillRoundedRectWithBorder({30, 30, 24, 24}, 12, blue, 2, red);
            }},
        {"clipped rounded",
            [&](Renderer2D& r) {
                r.PushClip({0, 0, 60, 40});
                r.FillRoundedRect({20, 10, 80, 60}, 9, red);
                r.PopClip();
            }},
    };
    auto offscreen = kTargets[0].create();
    auto window = kTargets[1].create();
    ASSERT_NE(offscreen, nullptr);
    if (!window)
        GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Color32> frames[2];
        Renderer2D* targets[2] = {offscreen.get(), window.get()};
        for (int i = 0; i < 2; ++i) {
            targets[i]->BeginFrame(Color{0.3f, 0.6f, 0.3f, 1.f});
            c.draw(*targets[i]);
            frames[i] = targets[i]->ReadPixels();
            targets[i]->EndFrame();
        }
        ASSERT_EQ(frames[0].size(), frames[1].size());
        int differing = 0;
        for (size_t p = 0; p < frames[0].size(); ++p) {
            const Color32 a = frames[0][p], b = frames[1][p];
            if (a.r != b.r || a.g != b.g || a.b != b.b)
                ++differing;
        }
        EXPECT_EQ(differing, 0);
    }
}

// A clear in the colour of the one before repaints only what was drawn
// since; every frame must still come out as a renderer that starts afresh
// draws it, whatever moved, stopped, changed colour or filled the frame.
TEST(FrameClearTest, RepeatedClearsGiveTheFrameOfAFreshRenderer)
{
    auto tex = Texture2D::Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tex->SetPixel32(x, y, {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 90, 255});
    tex->Apply();
    enum class Draw { Nothing, QuadLeft, QuadRight, QuadOffFrame, Rect, Text };
    struct Frame {
        const char* name;
        Color clear;
        Draw draw;
    };
    const Color grey{0.3f, 0.3f, 0.3f, 1.f}, green{0.1f, 0.7f, 0.2f, 1.f};
    const Frame frames[] = {
        {"first quad", grey, Draw::QuadLeft},
        {"quad moved", grey, Draw::QuadRight},
        {"quad gone", grey, Draw::Nothing},
        {"quad half off the frame", grey, Draw::QuadOffFrame},
        {"new clear colour", green, Draw::QuadLeft},
        {"a fill", green, Draw::Rect},
        {"fill gone", green, Draw::Nothing},
        {"text", green, Draw::Text},
        {"text gone, quad back", green, Draw::QuadRight},
    };
    auto draw = [&](Renderer2D& r, const Frame& f) {
        r.BeginFrame(f.clear);
        auto quad = [&](Rect q) {
            const Color w = Color::White();
            const std::vector<ScreenVertex> v{{{q.x, q.y}, w, {0.f, 1.f}}, {{q.XMax(), q.y}, w, {1.f, 1.f}},
                {{q.XMax(), q.YMax()}, w, {1.f, 0.f}}, {{q.x, q.YMax()}, w, {0.f, 0.f}}};
            const std::vector<int> triangles{0, 1, 2, 0, 2, 3};
            EXPECT_TRUE(r.DrawAlignedQuad(tex.get(), v, triangles));
        };
        switch (f.draw) {
        case Draw::Nothing:
            break;
        case Draw::QuadLeft:
            quad({10, 10, 16, 16});
            break;
        case Draw::QuadRight:
            quad({150, 60, 16, 16});
            break;
        case Draw::QuadOffFrame:
            quad({190, 90, 16, 16});
            break;
        case Draw::Rect:
            r.FillRect({40, 20, 100, 50}, Color::Black());
            break;
        case Draw::Text:
            r.DrawText(
                {.text = "Hinweis", .pixelSize = 24}, {0, 0, 200, 50}, VerticalAlign::Top, Color::Black());
            break;
        }
        std::vector<Color32> pixels = r.ReadPixels();
        r.EndFrame();
        return pixels;
    };
    auto kept = Renderer2D::CreateOffscreen(200, 100);
    ASSERT_NE(kept, nullptr);
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        auto fresh = Renderer2D::CreateOffscreen(200, 100);
        ASSERT_NE(fresh, nullptr);
        const std::vector<Color32> want = draw(*fresh, f), got = draw(*kept, f);
        ASSERT_EQ(got.size(), want.size());
        int differing = 0;
        for (size_t p = 0; p < got.size(); ++p)
            differing += got[p] == want[p] ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace kwo::platform
