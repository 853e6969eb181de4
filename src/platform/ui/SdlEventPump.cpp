/*
 * Drains SDL's event queue and passes each event on, either as a post to the scene's InputState or
 * as a callback for quitting, resizing, going to the background and program keys. Positions are
 * turned from SDL's top-left origin into screen pixels with the origin at the bottom left. Mouse
 * and touch go separate ways, and mFingerIds keeps a finger's small id from its press to its
 * release. Text input is on for the life of the object when it has a window.
 */
#include "platform/ui/SdlEventPump.h"

#include "platform/scene/Input.h"

#include <SDL.h>

#include <algorithm>

namespace kwo::platform {

namespace {

// The three ranges are mapped by offset, so SDLK_c becomes Key::A + 2: the letters, digits and
// function keys in Key must each stay in unbroken order. SDLK_AC_BACK, Android's back button, acts
// as Escape. A key not listed gives Key::None, which Handle drops.
Key MapKey(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_KP_ENTER:
        return Key::KeypadEnter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_INSERT:
        return Key::Insert;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftControl;
    case SDLK_RCTRL:
        return Key::RightControl;
    case SDLK_LALT:
        return Key::LeftAlt;
    case SDLK_RALT:
        return Key::RightAlt;
    case SDLK_MENU:
        return Key::Menu;
    default:
        return Key::None;
    }
}

} // namespace

// SDL finger ids are arbitrary 64-bit values; the scene sees small ids from
// 1 up, reused once a finger lifts.
int SdlEventPump::FingerFor(int64_t sdlFinger, bool create)
{
    if (auto it = mFingerIds.find(sdlFinger); it != mFingerIds.end())
        return it->second;
    // A move or release of a finger whose press was not recorded gets no id, and Handle ignores
    // it.
    if (!create)
        return -1;
    // Starts at 1 because finger 0 is the mouse.
    int next = 1;
    // Finds the lowest free id. The map is not sorted by id, so each step up calls for another
    // pass: with ids visited as 2, 1, the first pass raises next to 2, the second to 3, and the
    // third finds 3 free.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [k, v] : mFingerIds)
            if (v == next) {
                taken = true;
                ++next;
            }
    }
    mFingerIds.emplace(sdlFinger, next);
    return next;
}

SdlEventPump::SdlEventPump(SDL_Window* window, Callbacks callbacks, int width, int height)
    : mWindow(window)
    , mCallbacks(std::move(callbacks))
    , mWidth(width)
    , mHeight(height)
{
    // SDL sends SDL_TEXTINPUT events only while text input is started. Without a window there is
    // nothing to type into, and Handle falls back on the given width and height.
    if (mWindow)
        SDL_StartTextInput();
}

SdlEventPump::~SdlEventPump()
{
    if (mWindow)
        SDL_StopTextInput();
}

void SdlEventPump::Pump(InputState& input)
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e, input);
}

void SdlEventPump::Handle(const SDL_Event& e, InputState& input)
{
    // The sizes are at least 1 and are asked for again at each event, so positions after a resize
    // use the new size.
    int winW = std::max(1, mWidth), winH = std::max(1, mHeight), drawW = winW, drawH = winH;
    if (mWindow) {
        SDL_GetWindowSize(mWindow, &winW, &winH);
        SDL_GetWindowSizeInPixels(mWindow, &drawW, &drawH);
    }
    // Mouse positions come in window units, which differ from pixels on a high-density display.
    // For a window of 540 by 960 with 1080 by 1920 pixels both factors are 2, so the mouse at
    // (100, 100) becomes (200, 1920 - 200) = (200, 1720).
    const float sx = winW > 0 ? static_cast<float>(drawW) / winW : 1.f;
    const float sy = winH > 0 ? static_cast<float>(drawH) / winH : 1.f;
    auto toScreen = [&](int x, int y) { return Vector2{x * sx, static_cast<float>(drawH) - y * sy}; };
    switch (e.type) {
    case SDL_QUIT:
        if (mCallbacks.quit)
            mCallbacks.quit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (mCallbacks.resized)
                mCallbacks.resized(drawW, drawH);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            input.PostReleaseAll();
            if (mCallbacks.background)
                mCallbacks.background(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            if (mCallbacks.background)
                mCallbacks.background(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and buttons held when another window took the keyboard
            // would never see their release.
            input.PostReleaseAll();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as synthetic mouse events; they are handled
        // as touches below.
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;
        {
            // The scene counts left, right, middle as 0, 1, 2, while SDL numbers the middle button
            // before the right. Other buttons are dropped.
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0
                : e.button.button == SDL_BUTTON_RIGHT             ? 1
                : e.button.button == SDL_BUTTON_MIDDLE            ? 2
                                                                  : -1;
            if (button >= 0)
                input.PostMouseButton(
                    button, e.type == SDL_MOUSEBUTTONDOWN, toScreen(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            input.PostMouseMove(toScreen(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEWHEEL:
        // The precise values keep the fractions of a notch that touchpads and smooth wheels
        // report.
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
            input.PostMouseWheel({e.wheel.preciseX, e.wheel.preciseY});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they are scaled by the pixel
        // size directly: (0.5, 0.25) on 1080 by 1920 becomes (540, 1440).
        const Vector2 p{e.tfinger.x * drawW, (1.f - e.tfinger.y) * drawH};
        // Only a press may claim a new id.
        const int id = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0)
            break;
        if (e.type == SDL_FINGERDOWN)
            input.PostTouchDown(id, p);
        else if (e.type == SDL_FINGERMOTION)
            input.PostTouchMove(id, p);
        else {
            input.PostTouchUp(id, p);
            // Frees the small id for the next finger; without this the ids would keep growing.
            mFingerIds.erase(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        // The program sees a fresh press first, and returning true keeps that press from the
        // scene. Repeats and releases are not offered to it.
        if (down && !e.key.repeat && mCallbacks.programKey && mCallbacks.programKey(e.key.keysym.sym, ctrl))
            break;
        const Key k = MapKey(e.key.keysym.sym);
        if (k == Key::None)
            break;
        if (down && e.key.repeat) {
            // A held key repeats as fresh presses, so holding Backspace
            // keeps deleting.
            input.PostKey(k, false);
        }
        input.PostKey(k, down);
        break;
    }
    case SDL_TEXTINPUT:
        // Typed characters arrive here as UTF-8, already shaped by the keyboard layout and input
        // method, apart from the key events above. One event may hold several characters.
        input.PostText(e.text.text);
        break;
    default:
        break;
    }
}

} // namespace kwo::platform
