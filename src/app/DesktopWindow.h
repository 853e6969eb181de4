// The rules of the phone-shaped desktop window: what its events do to the
// app (closing ends it at once; only a window out of sight is an app in the
// background), how small it may get, and keeping that limit in step when the
// phone turns.
//
// The smallest size is derived from the look, not picked: the window may
// shrink until the smallest text of any page is drawn kMinTextPixels tall.
// Below that the labels under the fields stop being legible; every page is
// laid out on the same reference canvas, so at this size each one still
// shows all of its controls.
#pragma once

#include "platform/ui/SdlEventPump.h"

struct SDL_Window;

namespace kwo::platform {
class Application;
}

namespace kwo {

class DesktopWindow {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    static constexpr int kMinTextPixels = 12;

    // In window coordinates, for a portrait or a landscape phone.
    static Size MinimumSize(bool portrait);
    // Sets the window's smallest size for the orientation it shows now.
    static void ApplyMinimumSize(SDL_Window* window, bool portrait);

    // The window's quit, resize and background events wired to the app
    // (the program adds its own keys). The window may be null (tests).
    static platform::SdlEventPump::Callbacks Callbacks(platform::Application& app, SDL_Window* window);
};

} // namespace kwo
