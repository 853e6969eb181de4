#include "app/DesktopWindow.h"

#include "platform/device/Screen.h"
#include "platform/scene/Application.h"
#include "platform/ui/Canvas.h"
#include "ui/Theme.h"

#include <SDL.h>

#include <cmath>

namespace kwo {

DesktopWindow::Size DesktopWindow::MinimumSize(bool portrait)
{
    // The canvas shrinks evenly with the window; the label size is the
    // smallest text the pages use.
    const float scale = static_cast<float>(kMinTextPixels) / static_cast<float>(theme::kLabelSize);
    const int shortSide = static_cast<int>(std::ceil(platform::Canvas::kReferenceShort * scale));
    const int longSide = static_cast<int>(std::ceil(platform::Canvas::kReferenceLong * scale));
    return portrait ? Size{shortSide, longSide} : Size{longSide, shortSide};
}

void DesktopWindow::ApplyMinimumSize(SDL_Window* window, bool portrait)
{
    if (!window)
        return;
    const Size min = MinimumSize(portrait);
    SDL_SetWindowMinimumSize(window, min.width, min.height);
}

platform::SdlEventPump::Callbacks DesktopWindow::Callbacks(platform::Application& app, SDL_Window* window)
{
    platform::SdlEventPump::Callbacks cb;
    cb.quit = [&app, window] {
        // Gone from the screen at once; the store is closed after.
        if (window)
            SDL_HideWindow(window);
        app.Quit();
    };
    cb.resized = [](int w, int h) { platform::Screen::SetResolution(w, h); };
    // Hiding the window on quit is no trip to the background.
    cb.background = [&app](bool away) {
        if (!app.QuitRequested())
            app.Pause(away);
    };
    return cb;
}

} // namespace kwo
