// The rules of the phone-shaped desktop window: how small it may get, and
// keeping that limit in step when the phone turns.
//
// The smallest size is derived from the look, not picked: the window may
// shrink until the smallest text of any page is drawn kMinTextPixels tall.
// Below that the labels under the fields stop being legible; every page is
// laid out on the same reference canvas, so at this size each one still
// shows all of its controls.
#pragma once

struct SDL_Window;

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
};

} // namespace kwo
