// Pointer, touch and keyboard state as the scene's components read it in a
// frame: touches with finger id and phase, the pointer position, keys that
// went down or up this frame, and the characters typed this frame.
//
// Whoever pumps events (the SDL window, the test harness) posts them to the
// scene's InputState at any time; the frame loop applies them at the start
// of the next frame. A press and its release never land in the same frame:
// the release waits one frame, so every reader sees the press first.
// Positions are screen pixels with the origin at the bottom-left corner.
// The mouse's left button also acts as finger 0, so code written for touches
// works with the mouse.
#pragma once

#include "platform/scene/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kwo::platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class Key : int {
    None,
    Backspace,
    Tab,
    Return,
    KeypadEnter,
    Escape,
    Space,
    Delete,
    Insert,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Menu,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

class InputState {
public:
    // Fingers other than the mouse's finger 0 should use ids from 1 up.
    void PostTouchDown(int fingerId, Vector2 position);
    void PostTouchMove(int fingerId, Vector2 position);
    void PostTouchUp(int fingerId, Vector2 position);
    void PostTouchCancel(int fingerId);
    // Buttons 0 (left), 1 (right), 2 (middle).
    void PostMouseButton(int button, bool down, Vector2 position);
    void PostMouseMove(Vector2 position);
    void PostMouseWheel(Vector2 delta);
    void PostKey(Key key, bool down);
    // UTF-8 text typed (already composed by the platform's text input).
    void PostText(std::string utf8);
    // Drops every held touch, key and button (focus lost, app paused).
    void PostReleaseAll();
    bool HasPosted() const { return !mQueue.empty(); }

    // Frame loop: forget last frame's transitions, then apply what was posted.
    void BeginFrame();
    void ApplyPosted();

    int TouchCount() const { return static_cast<int>(mTouches.size()); }
    // Out-of-range indices give a default touch (finger -1, Canceled).
    Touch GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return mTouches; }

    Vector2 MousePosition() const { return mMousePosition; }
    bool GetMouseButton(int button) const { return Bit(mMouseHeld, button); }
    bool GetMouseButtonDown(int button) const { return Bit(mMouseDown, button); }
    bool GetMouseButtonUp(int button) const { return Bit(mMouseUp, button); }
    Vector2 MouseScrollDelta() const { return mScroll; }

    bool GetKey(Key key) const { return mKeys[Index(key)] & kHeld; }
    bool GetKeyDown(Key key) const { return mKeys[Index(key)] & kDown; }
    bool GetKeyUp(Key key) const { return mKeys[Index(key)] & kUp; }
    bool AnyKeyDown() const { return mAnyKeyDown; }
    const std::string& InputString() const { return mText; }

private:
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseButton,
        MouseMove,
        Wheel,
        KeyEvent,
        Text,
        ReleaseAll
    };
    struct Event {
        Kind kind;
        int id = 0;
        bool down = false;
        Vector2 position;
        std::string text;
    };
    static constexpr uint8_t kHeld = 1, kDown = 2, kUp = 4;
    static size_t Index(Key k)
    {
        const int i = static_cast<int>(k);
        return i > 0 && i < static_cast<int>(Key::Count) ? static_cast<size_t>(i) : 0;
    }
    static bool Bit(uint8_t bits, int b) { return b >= 0 && b < 8 && (bits >> b) & 1; }
    Touch* FindTouch(int fingerId);
    // False when the event has to wait for the next frame.
    bool Apply(const Event& e);
    bool ApplyTouch(Kind kind, int fingerId, Vector2 position);

    std::vector<Event> mQueue;
    std::vector<Touch> mTouches;
    Vector2 mMousePosition;
    Vector2 mScroll;
    uint8_t mMouseHeld = 0, mMouseDown = 0, mMouseUp = 0;
    std::array<uint8_t, static_cast<size_t>(Key::Count)> mKeys{};
    bool mAnyKeyDown = false;
    std::string mText;
};

// Reads the current scene's InputState (neutral values without a scene).
class Input {
public:
    static int TouchCount();
    static Touch GetTouch(int index);
    static Vector2 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 MouseScrollDelta();
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool AnyKeyDown();
    static std::string InputString();
};

} // namespace kwo::platform
