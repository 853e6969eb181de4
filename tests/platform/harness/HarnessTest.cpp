/*
 * Tests the harness that runs an app on a fake clock, one frame at a time, without a real phone. A
 * test boots a scene, feeds it taps, keys or text, and advances frames with Step; components then
 * see the input in their Update. Static calls such as Time, Screen and Permissions answer for the
 * harness that is current, which matters once two of them exist. Clock, data folder, recorded URLs
 * and device settings belong to the harness, and the last tests check what remains when it is
 * gone.
 */
#include "platform/harness/Harness.h"

#include "platform/base/Time.h"
#include "platform/device/OS.h"
#include "platform/device/Permissions.h"
#include "platform/device/Screen.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Physics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kwo::platform {
namespace {

// Reads input the way the app's touch components do and notes what it saw.
class Watcher : public Behaviour<Watcher> {
public:
    // In order of arrival, so tests can compare the sequence as well as the content.
    std::vector<std::string> seen;
    int pauses = 0, resumes = 0;
    void Update() override
    {
        for (int i = 0; i < Input::TouchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            if (t.phase == TouchPhase::Began)
                seen.push_back("began " + std::to_string(t.fingerId));
            if (t.phase == TouchPhase::Ended)
                seen.push_back("ended " + std::to_string(t.fingerId));
        }
        if (Input::GetKeyDown(Key::Return))
            seen.push_back("enter");
        if (!Input::InputString().empty())
            seen.push_back("typed " + Input::InputString());
    }
    // The conditional picks the counter itself, not a copy, so the increment lands in the member.
    void OnApplicationPause(bool paused) override { ++(paused ? pauses : resumes); }
};

TEST(Harness, StepsMoveTheFakeClockAndFrameTime)
{
    Harness h;
    // Read after the harness exists, because that is what puts the fake clock in place.
    const int64_t utc = Time::UtcNowTicks();
    h.Step(60);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-6);
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-4);
    // Each frame of 1/60 s moves the wall clock by whole 100 ns ticks.
    EXPECT_NEAR(static_cast<double>(Time::UtcNowTicks() - utc), kTicksPerSecond, 100);
    h.AdvanceClock(30);
    // 1 second from the frames plus 30 from the clock: real time moves even when no frame runs.
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 31.0, 1e-6);
    h.StepSeconds(0.5);
    // Half a second is reached in whole frames, so the result may be off by one frame.
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 31.5, 1.f / 60.f);
}

TEST(Harness, UsesAClockTheTestBrings)
{
    auto clock = std::make_shared<FakeClock>(TicksFromUnixSeconds(1'800'000'000));
    Harness h({.clock = clock});
    EXPECT_EQ(&h.Clock(), clock.get());
    EXPECT_EQ(Time::UtcNowTicks(), TicksFromUnixSeconds(1'800'000'000));
    h.Step(60);
    // Reads the test's own pointer, which shows that stepping moves this very clock and not a
    // copy.
    EXPECT_NEAR(static_cast<double>(clock->UtcNowTicks() - TicksFromUnixSeconds(1'800'000'000)),
        kTicksPerSecond, 100);
}

TEST(Harness, DataFolderIsFreshAndRemovedAfterwards)
{
    std::string folder;
    {
        Harness h;
        // Copied out because the harness is gone when the last check needs the path.
        folder = h.DataFolder();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        // Puts a file in the folder, so the clean-up has to remove contents as well.
        std::ofstream(std::filesystem::path(folder) / "prefs.json") << "{}";
        h.Step();
        std::string seen;
        // Asks for the path from inside a frame, as app code would. The hook runs with the next
        // Step, hence the call after it.
        h.App().AddFrameHook(FramePhase::Events, [&] { seen = Application::PersistentDataPath(); });
        h.Step();
        EXPECT_EQ(seen, folder);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(Harness, BootTapKeysAndTextReachComponents)
{
    Harness h;
    // The scene's object holds the component; this pointer is just for looking and is usable while
    // that object lives.
    Watcher* w = nullptr;
    h.Boot([&](Scene&) { w = GameObject::Create("Watcher")->AddComponent<Watcher>(); });
    ASSERT_TRUE(h.IsActive("Watcher"));
    EXPECT_FALSE(h.IsActive("Nobody"));
    h.Tap({100, 200});
    h.PressEnter();
    h.TypeText("Ä1");
    // The tap gives two entries in order, and the typed text arrives as one piece, with the
    // two-byte Ä intact.
    EXPECT_EQ(w->seen, (std::vector<std::string>{"began 1", "ended 1", "enter", "typed Ä1"}));
}

TEST(Harness, BackgroundAndForegroundPauseTheApp)
{
    Harness h;
    Watcher* w = nullptr;
    h.Boot([&](Scene&) { w = GameObject::Create("Watcher")->AddComponent<Watcher>(); });
    // Held down on purpose, to see what a pause does to a touch that was not released.
    h.TouchDown({5, 5});
    h.Background();
    EXPECT_TRUE(h.App().IsPaused());
    // Drops what the touch may have logged already, so the check after five steps sees just the
    // time in the background.
    w->seen.clear();
    h.Step(5);
    EXPECT_TRUE(w->seen.empty());
    h.Foreground();
    EXPECT_EQ(w->pauses, 1);
    EXPECT_EQ(w->resumes, 1);
    EXPECT_EQ(h.GetScene().Input().TouchCount(), 0) << "the held touch was cancelled by the pause";
}

TEST(Harness, RotateTurnsTheScreen)
{
    Harness h;
    EXPECT_TRUE(Screen::IsPortrait());
    EXPECT_TRUE(h.Rotate());
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_TRUE(h.Rotate());
    EXPECT_TRUE(Screen::IsPortrait());
}

TEST(Harness, TwoPhonesShareTheClockButNotTheirScenesFoldersScreensOrPermissions)
{
    Harness a;
    // Takes its clock from the same source as A because none is given, but has its own, smaller
    // screen.
    Harness b({.screenWidth = 720, .screenHeight = 1280});
    EXPECT_EQ(&a.Clock(), &b.Clock());
    EXPECT_NE(a.DataFolder(), b.DataFolder());
    a.Boot([](Scene&) { GameObject::Create("OnlyOnA"); });
    b.Boot([](Scene&) { GameObject::Create("OnlyOnB"); });
    EXPECT_TRUE(a.Find("OnlyOnA"));
    EXPECT_FALSE(a.Find("OnlyOnB"));
    EXPECT_TRUE(b.Find("OnlyOnB"));

    EXPECT_TRUE(a.Rotate());
    {
        // The block selects A for the static calls inside it. The result is kept in a variable so
        // that it lives until the block ends.
        auto current = a.MakeCurrent();
        Permissions::Deny(Permissions::kCamera);
        EXPECT_EQ(Screen::Width(), 1920);
        EXPECT_FALSE(Permissions::Has(Permissions::kCamera));
        EXPECT_TRUE(OS::OpenUrl("https://example.com/a"));
    }
    {
        auto current = b.MakeCurrent();
        EXPECT_EQ(Screen::Width(), 720) << "B was not turned";
        EXPECT_TRUE(Permissions::Has(Permissions::kCamera));
    }
    EXPECT_EQ(a.OpenedUrls(), (std::vector<std::string>{"https://example.com/a"}));
    EXPECT_TRUE(b.OpenedUrls().empty());

    // Each step makes its phone current for the test code after it.
    b.Step();
    EXPECT_EQ(Screen::Width(), 720);
    // One frame from Boot and one from this step. The turn and boot of A are not counted here.
    EXPECT_EQ(Time::FrameCount(), 2);
    a.Step(3);
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_EQ(Time::FrameCount(), 5) << "boot, rotate and three steps of A's own";
}

TEST(Harness, TwoPhonesMayRunOnTwoClocks)
{
    Harness a;
    Harness b({.clock = std::make_shared<FakeClock>(TicksFromUnixSeconds(1'900'000'000))});
    EXPECT_NE(&a.Clock(), &b.Clock());
    // Moves A's wall clock after the start. Real time since startup still reads 1.0 after 60
    // frames, so it does not follow this jump.
    a.Clock().SetUtcTicks(TicksFromUnixSeconds(1'800'000'000));
    a.Step(60);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-6);
    EXPECT_EQ(UnixSecondsFromTicks(Time::UtcNowTicks()), 1'800'000'001);
    b.Step();
    // One frame is 1/60 s, so the whole seconds have not changed. A's 60 frames left B's clock
    // alone.
    EXPECT_EQ(UnixSecondsFromTicks(Time::UtcNowTicks()), 1'900'000'000);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0 / 60.0, 1e-6);
}

TEST(Harness, UrlsAreRecordedAndSettingsGoWithTheHarness)
{
    {
        Harness h;
        EXPECT_TRUE(OS::OpenUrl("https://example.com/help"));
        EXPECT_EQ(h.OpenedUrls(), (std::vector<std::string>{"https://example.com/help"}));
        Permissions::Deny(Permissions::kCamera);
        h.Rotate();
    }
    // Runs after the harness has been destroyed, so the denied camera and the turned screen must
    // have gone with it.
    EXPECT_TRUE(Permissions::Has(Permissions::kCamera));
    EXPECT_TRUE(Screen::IsPortrait());
}

// Counts rendered frames through a hook. The hook captures this, so the object must stay at its
// address for as long as frames can run.
struct Counter {
    explicit Counter(Harness& h)
        : hook(h.App().AddFrameHook(FramePhase::Render, [this] { ++frames; }))
    {
    }
    // Initialised before frames, in order of declaration. Adding the hook must therefore not call
    // it yet, or that count would be set back to 0.
    int hook;
    int frames = 0;
};

TEST(Harness, ExtensionsAreMadeOncePerHarness)
{
    Harness h;
    Counter& c = h.Extension<Counter>();
    // The second request returns the same object. A second Counter would register another hook and
    // begin its own count.
    EXPECT_EQ(&h.Extension<Counter>(), &c);
    h.Step(3);
    EXPECT_EQ(c.frames, 3);
}

} // namespace
} // namespace kwo::platform
