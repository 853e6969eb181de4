// Feeds a window's SDL events into a scene's InputState: mouse buttons and
// motion (the left button acts as finger 0), touches (fingers from 1 up),
// the wheel, keys and composed text input; and tells the program about
// quitting, resizing and the window going out of sight and back. Positions are turned
// into drawable pixels with the origin at the bottom left, as Input reports
// them.
#pragma once

#include "platform/scene/Forward.h"

#include <cstdint>
#include <functional>
#include <map>

union SDL_Event;
struct SDL_Window;

namespace kwo::platform {

class SdlEventPump {
public:
    struct Callbacks {
        std::function<void()> quit;
        // New drawable size in pixels.
        std::function<void(int, int)> resized;
        // True when the window is minimised or hidden (the app goes to the
        // background), false when it shows again. Losing the keyboard focus
        // to another window is no such change: the app is still in view.
        std::function<void(bool)> background;
        // A key press the program wants for itself (e.g. rotation); true
        // keeps it from the scene.
        std::function<bool(int sdlKeycode, bool ctrl)> programKey;
    };

    // Without a window (tests feeding events by hand) positions are taken
    // against `width` x `height` pixels.
    SdlEventPump(SDL_Window* window, Callbacks callbacks, int width = 0, int height = 0);
    ~SdlEventPump();
    // Handles every queued event.
    void Pump(InputState& input);
    void Handle(const SDL_Event& e, InputState& input);

private:
    int FingerFor(int64_t sdlFinger, bool create);

    SDL_Window* mWindow;
    Callbacks mCallbacks;
    int mWidth;
    int mHeight;
    // The fingers on this window's screen: another app's window has its own.
    std::map<int64_t, int> mFingerIds;
};

} // namespace kwo::platform
