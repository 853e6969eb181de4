// The phone's screen: size in pixels, orientation, the four auto-rotation
// permissions, and the sleep timeout. The window (or the harness) sets the
// size; Rotate() is the phone being turned: with automatic rotation (or a
// requested orientation that differs) width and height swap. Each app
// (AppContext) has a screen of its own.
#pragma once

#include <cstdint>

namespace kwo::platform {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int Width();
    static int Height();
    // The window's drawable size changed (or a test wants another phone).
    static void SetResolution(int width, int height);
    static bool IsPortrait() { return Height() >= Width(); }
    static float Dpi();
    static void SetDpi(float dpi);

    // The orientation the app asked for; AutoRotation follows the phone.
    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);
    static bool AutorotateToPortrait();
    static bool AutorotateToPortraitUpsideDown();
    static bool AutorotateToLandscapeLeft();
    static bool AutorotateToLandscapeRight();
    static void SetAutorotateToPortrait(bool allow);
    static void SetAutorotateToPortraitUpsideDown(bool allow);
    static void SetAutorotateToLandscapeLeft(bool allow);
    static void SetAutorotateToLandscapeRight(bool allow);

    // The phone is turned a quarter: the screen follows when the app allows
    // the new orientation. Returns whether the screen turned.
    static bool Rotate();

    // Seconds, or SleepTimeout::NeverSleep / SleepTimeout::SystemSetting.
    static int SleepTimeoutSetting();
    static void SetSleepTimeout(int timeout);

    // Bumped on every change of size or orientation; layouts compare it.
    static uint64_t ChangeCount();
    // 1080 x 1920 portrait, automatic rotation allowed, system sleep timeout.
    static void Reset();
};

} // namespace kwo::platform
