/*
 * Checks the smallest desktop window in two ways: by calculating text and button sizes on a canvas
 * of that size, and by asking a real SDL window on the dummy video driver to go smaller. Both take
 * the limit for each orientation from DesktopWindow::MinimumSize.
 */
#include "app/DesktopWindow.h"

#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "ui/Theme.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace kwo::test {
namespace {

TEST(DesktopWindowTest, SmallestWindowKeepsTheSmallestTextLegibleInBothOrientations)
{
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        const DesktopWindow::Size min = DesktopWindow::MinimumSize(portrait);
        // A square size would pass as portrait but fail as landscape.
        EXPECT_EQ(min.height >= min.width, portrait);
        // The canvas the pages are drawn on, at that size.
        platform::Application app;
        platform::Scene::Scope scope(app.GetScene());
        auto* canvas = platform::GameObject::Create("Canvas")->AddComponent<platform::Canvas>();
        canvas->SetScreenSize(min.width, min.height);
        // The scale factor turns a design size into window pixels. The 0.01 absorbs float rounding
        // when the text lands exactly on the limit.
        EXPECT_GE(canvas->ScaleFactor() * theme::kLabelSize, DesktopWindow::kMinTextPixels - 0.01f);
        EXPECT_GE(canvas->ScaleFactor() * theme::kTouchTarget, 40.f) << "a button a mouse can still hit";
    }
}

TEST(DesktopWindowTest, WindowDoesNotShrinkBelowItsSmallestSizeAndFollowsTheTurn)
{
    // Override priority wins over an SDL_VIDEODRIVER environment variable. The hint has to be set
    // before the window is created, since SDL picks its driver when video starts.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    auto renderer = platform::Renderer2D::CreateWindowed("kwopin", 540, 960);
    if (!renderer)
        GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    SDL_Window* window = renderer->Window();
    struct Case {
        bool portrait;
        int askW, askH;
    };
    // One window goes through all cases, so the limit has to change with each turn: portrait,
    // landscape, portrait.
    for (const Case& c : {Case{true, 150, 150}, Case{false, 150, 150}, Case{true, 200, 2000}}) {
        SCOPED_TRACE(
            testing::Message() << (c.portrait ? "portrait " : "landscape ") << c.askW << "x" << c.askH);
        DesktopWindow::ApplyMinimumSize(window, c.portrait);
        const DesktopWindow::Size min = DesktopWindow::MinimumSize(c.portrait);
        SDL_SetWindowSize(window, c.askW, c.askH);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_GE(w, min.width);
        EXPECT_GE(h, min.height);
    }
}

} // namespace
} // namespace kwo::test
