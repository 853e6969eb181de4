/*
 * Models the current app's screen as a width and height plus the rotation rules that decide when
 * the two swap. Orientation is not stored separately: portrait simply means height is at least
 * width. SetOrientation forces a shape at once, while Rotate asks the rules first, and both turn
 * the screen through MakePortrait. Size and orientation changes raise one counter, which layouts
 * compare with the value they saw last.
 */
#include "platform/device/Screen.h"

#include "platform/base/AppContext.h"

#include <utility>

namespace kwo::platform {

namespace {
struct State {
    int width = 1080, height = 1920;
    float dpi = 420.f;
    ScreenOrientation requested = ScreenOrientation::AutoRotation;
    bool rotPortrait = true, rotUpsideDown = true, rotLeft = true, rotRight = true;
    int sleep = SleepTimeout::SystemSetting;
    uint64_t changes = 0;
};
State& S()
{
    return AppContext::Current().Get<State>();
}
bool IsLandscape(ScreenOrientation o)
{
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
// Does nothing when the shape already fits. A square screen counts as portrait.
void MakePortrait(bool portrait)
{
    State& s = S();
    if ((s.height >= s.width) == portrait)
        return;
    std::swap(s.width, s.height);
    ++s.changes;
}
} // namespace

int Screen::Width()
{
    return S().width;
}
int Screen::Height()
{
    return S().height;
}

void Screen::SetResolution(int width, int height)
{
    State& s = S();
    // Invalid sizes and repeats of the current size are ignored, so the counter does not move for
    // them.
    if (width <= 0 || height <= 0 || (width == s.width && height == s.height))
        return;
    s.width = width;
    s.height = height;
    ++s.changes;
}

float Screen::Dpi()
{
    return S().dpi;
}
void Screen::SetDpi(float dpi)
{
    if (dpi > 0.f)
        S().dpi = dpi;
}

ScreenOrientation Screen::Orientation()
{
    return S().requested;
}

void Screen::SetOrientation(ScreenOrientation orientation)
{
    S().requested = orientation;
    // Counts even if the size stays; a swap adds another. Asking for LandscapeLeft at 1080 x 1920
    // gives 1920 x 1080 and raises the counter by two.
    ++S().changes;
    // AutoRotation keeps the present shape until the next Rotate.
    if (orientation != ScreenOrientation::AutoRotation)
        MakePortrait(!IsLandscape(orientation));
}

bool Screen::AutorotateToPortrait()
{
    return S().rotPortrait;
}
bool Screen::AutorotateToPortraitUpsideDown()
{
    return S().rotUpsideDown;
}
bool Screen::AutorotateToLandscapeLeft()
{
    return S().rotLeft;
}
bool Screen::AutorotateToLandscapeRight()
{
    return S().rotRight;
}
void Screen::SetAutorotateToPortrait(bool allow)
{
    S().rotPortrait = allow;
}
void Screen::SetAutorotateToPortraitUpsideDown(bool allow)
{
    S().rotUpsideDown = allow;
}
void Screen::SetAutorotateToLandscapeLeft(bool allow)
{
    S().rotLeft = allow;
}
void Screen::SetAutorotateToLandscapeRight(bool allow)
{
    S().rotRight = allow;
}

bool Screen::Rotate()
{
    State& s = S();
    const bool toPortrait = !IsPortrait();
    if (s.requested != ScreenOrientation::AutoRotation)
        return false; // a fixed orientation does not follow the phone
    // One permitted direction of the target shape is enough, since the state does not record which
    // way up the phone is.
    const bool allowed = toPortrait ? (s.rotPortrait || s.rotUpsideDown) : (s.rotLeft || s.rotRight);
    if (!allowed)
        return false;
    MakePortrait(toPortrait);
    return true;
}

int Screen::SleepTimeoutSetting()
{
    return S().sleep;
}
void Screen::SetSleepTimeout(int timeout)
{
    S().sleep = timeout;
}

uint64_t Screen::ChangeCount()
{
    return S().changes;
}

void Screen::Reset()
{
    const uint64_t changes = S().changes;
    S() = State{};
    // Keeps counting up so a layout that cached the old count still notices.
    S().changes = changes + 1;
}

} // namespace kwo::platform
