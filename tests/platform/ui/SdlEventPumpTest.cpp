/*
 * Hands SDL events made in memory to an SdlEventPump and checks what arrives in an InputState or
 * in the pump's callbacks. Handle translates an event and posts it to the state it is given, where
 * it shows up only after a frame runs BeginFrame and ApplyPosted. Quit, background changes and
 * program keys go to the callbacks instead. No window is opened: the pump gets a null window and a
 * fixed size of 540 x 960, from which the expected positions are worked out.
 */
#include "platform/ui/SdlEventPump.h"
#include "platform/scene/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kwo::platform {
namespace {

// Events as a 540 x 960 window would deliver them, fed in by hand.
class SdlEventPumpTest : public ::testing::Test {
protected:
    SdlEventPumpTest()
        : pump(nullptr, Callbacks(), 540, 960)
    {
    }
    SdlEventPump::Callbacks Callbacks()
    {
        SdlEventPump::Callbacks cb;
        cb.quit = [this] { quit = true; };
        cb.background = [this](bool away) { backgrounds.push_back(away); };
        // True means the program took the key. The && stops at the first false, so rotations
        // counts only Ctrl+R, and the pre-increment makes the first hit 1 and thus true.
        cb.programKey = [this](int key, bool ctrl) { return ctrl && key == SDLK_r && ++rotations; };
        return cb;
    }
    void Frame()
    {
        input.BeginFrame();
        input.ApplyPosted();
    }
    void Key(SDL_Keycode k, bool down, Uint16 mod = 0, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        pump.Handle(e, input);
    }
    InputState input;
    bool quit = false;
    int rotations = 0;
    std::vector<bool> backgrounds;
    // Declared last, so the members its callbacks write to are built before it and destroyed after
    // it.
    SdlEventPump pump;
};

TEST_F(SdlEventPumpTest, MouseComesWithTheOriginAtTheBottomLeftAndTouchMouseIsIgnored)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 60;
    pump.Handle(e, input);
    e.button.which = SDL_TOUCH_MOUSEID; // the same press echoed by a touch screen
    e.button.x = 300;
    pump.Handle(e, input);
    Frame();
    EXPECT_TRUE(input.GetMouseButton(0));
    // SDL counts y down from the top: 960 - 60 = 900. Had the echoed press been taken, x would be
    // 300.
    EXPECT_EQ(input.MousePosition(), Vector2(100.f, 900.f));
}

TEST_F(SdlEventPumpTest, FingersGetSmallIdsThatAreReusedAfterLifting)
{
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        pump.Handle(e, input);
    };
    finger(SDL_FINGERDOWN, 777777, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 123, 0.1f, 0.9f);
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    // Finger positions come as fractions of the window: 0.5 * 540 = 270 and (1 - 0.25) * 960 =
    // 720.
    EXPECT_EQ(input.GetTouch(0).position, Vector2(270.f, 720.f));
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);
    finger(SDL_FINGERUP, 777777, 0.5f, 0.25f);
    Frame();
    // The frame before reported the finger as Ended; this one drops it, so the old touch is gone
    // before a new finger takes id 1.
    Frame();
    finger(SDL_FINGERDOWN, 999, 0.5f, 0.5f);
    Frame();
    bool reused = false;
    // Finger 2 is still down, so the new touch may sit at either index; search by id and phase.
    for (const Touch& t : input.Touches())
        reused = reused || (t.fingerId == 1 && t.phase == TouchPhase::Began);
    EXPECT_TRUE(reused);
}

// Two apps side by side, each with its window: a finger on one screen is
// no finger on the other.
TEST_F(SdlEventPumpTest, EachWindowNumbersItsOwnFingers)
{
    InputState otherInput;
    SdlEventPump other(nullptr, Callbacks(), 540, 960);
    auto finger = [](SdlEventPump& p, InputState& in, Uint32 type, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.5f;
        p.Handle(e, in);
        in.BeginFrame();
        in.ApplyPosted();
    };
    finger(pump, input, SDL_FINGERDOWN, 41);
    finger(other, otherInput, SDL_FINGERDOWN, 42);
    ASSERT_EQ(otherInput.TouchCount(), 1);
    EXPECT_EQ(otherInput.GetTouch(0).fingerId, 1);
    // The same SDL finger lifting from the other window's screen leaves
    // this one's finger down.
    finger(other, otherInput, SDL_FINGERUP, 41);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_NE(input.GetTouch(0).phase, TouchPhase::Ended);
    finger(pump, input, SDL_FINGERUP, 41);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlEventPumpTest, OnlyAWindowOutOfSightSendsTheAppToTheBackground)
{
    struct Case {
        const char* name;
        SDL_WindowEventID event;
        std::vector<bool> backgrounds;
        // True when the A key held before the event must be up after it.
        bool releasesHeldInput;
    };
    const Case cases[] = {
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, {true}, true},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, {true}, true},
        {"restored", SDL_WINDOWEVENT_RESTORED, {false}, false},
        {"shown", SDL_WINDOWEVENT_SHOWN, {false}, false},
        // Another window took the keyboard; the app is still in view.
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, {}, true},
        {"focus gained", SDL_WINDOWEVENT_FOCUS_GAINED, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backgrounds.clear();
        // Each round starts with A down and ends with it up, so no held key leaks into the next
        // case.
        Key(SDLK_a, true);
        Frame();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(c.event);
        pump.Handle(e, input);
        Frame();
        EXPECT_EQ(backgrounds, c.backgrounds);
        EXPECT_EQ(input.GetKey(Key::A), !c.releasesHeldInput);
        Key(SDLK_a, false);
        Frame();
    }
}

TEST_F(SdlEventPumpTest, KeysTextAndProgramKeys)
{
    Key(SDLK_BACKSPACE, true);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "ü");
    pump.Handle(t, input);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(Key::Backspace));
    EXPECT_EQ(input.InputString(), "ü");

    // A held key repeats as fresh presses, so holding Backspace keeps deleting.
    Frame();
    ASSERT_FALSE(input.GetKeyDown(Key::Backspace));
    Key(SDLK_BACKSPACE, true, 0, true);
    bool again = false;
    // The repeat may need a release frame before its new press, so the press is accepted in any of
    // three frames.
    for (int i = 0; i < 3; ++i) {
        Frame();
        again = again || input.GetKeyDown(Key::Backspace);
    }
    EXPECT_TRUE(again);

    // Ctrl+R turns the phone and does not reach the scene.
    Key(SDLK_r, true, KMOD_LCTRL);
    Frame();
    EXPECT_EQ(rotations, 1);
    EXPECT_FALSE(input.GetKeyDown(Key::R));

    SDL_Event q{};
    q.type = SDL_QUIT;
    pump.Handle(q, input);
    // Read without a frame, since Handle calls the quit callback itself.
    EXPECT_TRUE(quit);
}

} // namespace
} // namespace kwo::platform
