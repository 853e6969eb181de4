/*
 * Drives whole applications frame by frame with Step and checks what runs, in which order and for
 * which app. Components and frame hooks write into a journal or counter, which the tests compare
 * after each step. Several tests run a first step and clear the journal, so that Start does not
 * show in the expected lines. The later tests cover work handed to an app with Post, from its own
 * frames, from other threads and through a poster that outlives it.
 */
#include "Recorder.h"

#include "platform/base/Clock.h"
#include "platform/base/Time.h"
#include "platform/scene/Application.h"
#include "platform/scene/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kwo::platform::test {
namespace {

using Lines = std::vector<std::string>;

// Counts its calls, so a test can compare the number of fixed steps with the number of frames.
class FixedCounter : public Behaviour<FixedCounter> {
public:
    int fixed = 0, updates = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++updates; }
};

TEST(Application, FixedStepsCatchUpWithTheFrameTime)
{
    Time::Reset();
    Application app;
    auto* c = GameObject::Create("A")->AddComponent<FixedCounter>();
    struct Case {
        float dt;
        // A fixed step is 0.02 seconds and the remainder carries over: two frames of 0.05 run 2
        // and then 3 steps. The first four cases add up to whole steps, so they leave nothing for
        // the next case. Five seconds would be 250 steps, but one frame stops at 16; that case
        // stays last because its leftover time is not checked.
        int frames;
        int fixed;
    } cases[] = {{0.02f, 5, 5}, {1.f / 60.f, 6, 5}, {0.05f, 2, 5}, {0.01f, 4, 2}, {5.f, 1, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << k.dt);
        c->fixed = c->updates = 0;
        for (int i = 0; i < k.frames; ++i)
            app.Step(k.dt);
        EXPECT_EQ(c->fixed, k.fixed);
        EXPECT_EQ(c->updates, k.frames);
    }
}

TEST(Application, HooksRunInTheirPhasesAroundTheComponents)
{
    Journal j;
    Application app;
    auto* r = GameObject::Create("A")->AddComponent<Recorder>(j, "a");
    app.Step(0.001f); // Start happens here
    j.Clear();
    // The phase's number goes into the journal, so the expected lines rely on the enum values 0 to
    // 3 in this order.
    for (FramePhase p : {FramePhase::Events, FramePhase::Layout, FramePhase::Render, FramePhase::AfterRender})
        app.AddFrameHook(p, [&j, p] { j.Add("hook" + std::to_string(static_cast<int>(p))); });
    // Posts the key from inside the frame. Update sees it in the same frame, so posted input is
    // applied after the Events hooks and before the components.
    const int events
        = app.AddFrameHook(FramePhase::Events, [&] { Scene::Current()->Input().PostKey(Key::Escape, true); });
    r->onUpdate = [&j](Recorder&) { j.Add(Input::GetKeyDown(Key::Escape) ? "key seen" : "no key"); };
    app.Step(0.001f);
    EXPECT_EQ(j.lines, (Lines{"hook0", "a.Update", "key seen", "a.LateUpdate", "hook1", "hook2", "hook3"}));
    app.RemoveFrameHook(events);
    j.Clear();
    app.Step(0.001f);
    // The key was never released, yet GetKeyDown is false now: it holds only for the frame of the
    // press.
    EXPECT_EQ(j.lines, (Lines{"hook0", "a.Update", "no key", "a.LateUpdate", "hook1", "hook2", "hook3"}));
}

TEST(Application, PausedAppOnlyPumpsEvents)
{
    Journal j;
    Application app;
    GameObject::Create("A")->AddComponent<Recorder>(j, "a");
    app.Step(0.001f);
    j.Clear();
    app.Pause(true);
    // A second pause in a row must not notify the component again, so the journal holds one
    // a.Pause.
    app.Pause(true);
    app.Step(0.001f);
    app.Pause(false);
    app.Step(0.001f);
    EXPECT_EQ(j.lines, (Lines{"a.Pause", "a.Resume", "a.Update", "a.LateUpdate"}));
}

TEST(Application, QuitRequestedByTheEventsEndsTheFrameThere)
{
    Journal j;
    Application app;
    GameObject::Create("A")->AddComponent<Recorder>(j, "a");
    app.Step(0.001f);
    app.AddFrameHook(FramePhase::Render, [&j] { j.Add("render"); });
    // Added after the render hook, but the phase decides the order: Quit comes first, and neither
    // the component nor the render hook runs.
    app.AddFrameHook(FramePhase::Events, [&app] { app.Quit(); });
    j.Clear();
    app.Step(0.001f);
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(j.lines, Lines{}) << "the closed window's frame still ran";
}

TEST(Application, EachAppHasItsOwnDataFolder)
{
    Application phoneA;
    Application phoneB;
    phoneA.SetPersistentDataPath("/tmp/a");
    phoneB.SetPersistentDataPath("/tmp/b");
    std::string seenA, seenB;
    // PersistentDataPath is static and takes no app, so its answer has to come from the app whose
    // frame is running.
    phoneA.AddFrameHook(FramePhase::Events, [&] { seenA = Application::PersistentDataPath(); });
    phoneB.AddFrameHook(FramePhase::Events, [&] { seenB = Application::PersistentDataPath(); });
    phoneA.Step(0.01f);
    phoneB.Step(0.01f);
    EXPECT_EQ(seenA, "/tmp/a");
    EXPECT_EQ(seenB, "/tmp/b");
    EXPECT_FALSE(Application::Version().empty());
}

// Reads the data path as late as a component can. The string it writes to must outlive the app.
class SavesOnDestroy : public Behaviour<SavesOnDestroy> {
public:
    explicit SavesOnDestroy(std::string* out)
        : mOut(out)
    {
    }
    void OnDestroy() override { *mOut = Application::PersistentDataPath(); }
    std::string* mOut;
};

TEST(Application, OnDestroyAtShutdownStillSeesTheDataFolder)
{
    // Declared outside the block because it is written while the app is destroyed. The start value
    // would show that OnDestroy never ran.
    std::string seen = "unset";
    {
        Application app;
        app.SetPersistentDataPath("/tmp/phone");
        GameObject::Create("Prefs")->AddComponent<SavesOnDestroy>(&seen);
    }
    EXPECT_EQ(seen, "/tmp/phone");
}

TEST(Application, PostedWorkRunsFirstInTheFrameWithItsAppCurrent)
{
    Journal j;
    Application phoneA;
    Application phoneB;
    phoneA.AddFrameHook(FramePhase::Events, [&] { j.Add("events hook"); });
    auto post = [&](const std::string& name, Application& expected) {
        // The name is captured by value because the task runs in a later Step, when this helper
        // has long returned.
        return phoneA.Post([&j, name, &expected] {
            j.Add(name + (Application::Current() == &expected ? " on A" : " elsewhere"));
        });
    };
    EXPECT_TRUE(post("first", phoneA));
    // Stands between two good tasks, so the journal shows whether the exception stops those behind
    // it.
    EXPECT_TRUE(phoneA.Post([] { throw std::runtime_error("camera frame broken"); }));
    EXPECT_TRUE(post("second", phoneA));
    phoneB.Step(0.01f);
    EXPECT_TRUE(j.lines.empty()) << "only A's own frames run A's work";
    phoneA.Step(0.01f);
    EXPECT_EQ(j.lines, (Lines{"first on A", "second on A", "events hook"}))
        << "a failing task stops no other";

    // In the background frames still pump events, and the posted work too.
    j.Clear();
    phoneA.Pause(true);
    EXPECT_TRUE(post("paused", phoneA));
    phoneA.Step(0.01f);
    EXPECT_EQ(j.lines, (Lines{"paused on A", "events hook"}));
}

TEST(Application, WorkPostedByPostedWorkWaitsForTheNextFrame)
{
    Application app;
    int runs = 0;
    // Posts itself again on each run. If Step emptied the queue until nothing was left, the first
    // frame would never end; one run a frame shows it takes only what was there at its start.
    std::function<void()> again = [&] {
        ++runs;
        app.Post(again);
    };
    app.Post(again);
    for (int frame = 1; frame <= 3; ++frame) {
        app.Step(0.01f);
        EXPECT_EQ(runs, frame);
    }
}

TEST(Application, PostFromManyThreadsKeepsEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    Application app;
    // Sized before the threads start. The tasks run inside Step on the test's own thread, so the
    // lists are filled and counted there without a lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&app, &seen, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(app.Post([&seen, t, i] { seen[t].push_back(i); }));
        });
    auto total = [&] {
        size_t n = 0;
        for (const auto& s : seen)
            n += s.size();
        return n;
    };
    // Frames run while the threads post, as the camera's would.
    for (int frame = 0; frame < 100000 && total() < size_t{kThreads} * kEach; ++frame) {
        app.Step(0.001f);
        std::this_thread::yield();
    }
    for (auto& th : threads)
        th.join();
    // Takes whatever was still queued when the loop ended, now that no thread can post more.
    app.Step(0.001f);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(seen[t].size(), size_t{kEach});
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end()));
    }
}

TEST(Application, APosterThatOutlivesItsAppIsRefusedAndDropsWhatItCarried)
{
    auto app = std::make_unique<Application>();
    const Application::Poster poster = app->GetPoster();
    auto payload = std::make_shared<int>(0);
    std::atomic<bool> started{false}, stop{false};
    std::atomic<int> refused{0}, acceptedAfterRefusal{0};
    std::thread camera([&] {
        // Counts acceptance only after a first refusal: once the queue has closed, it must not
        // open again.
        while (!stop) {
            // The frame's buffer travels with the work.
            if (!poster([payload] { ++*payload; }))
                ++refused;
            else if (refused > 0)
                ++acceptedAfterRefusal;
            started = true;
        }
    });
    // Waits for the first post, so the app is not gone before the thread has used it.
    while (!started)
        std::this_thread::yield();
    app->Step(0.01f);
    // Destroyed while the thread keeps posting.
    app.reset();
    // However slowly the machine schedules the thread, it meets the closed
    // queue; the bound only keeps a broken Post from hanging the suite.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (refused == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    stop = true;
    camera.join();
    EXPECT_GT(refused.load(), 0);
    EXPECT_EQ(acceptedAfterRefusal.load(), 0) << "nothing is taken once the app is gone";
    // Each task holds a copy of the pointer. After the join only this local one may remain, so
    // tasks left in the queue must have been destroyed along with their captures.
    EXPECT_EQ(payload.use_count(), 1) << "work that never ran was let go of";
    EXPECT_FALSE(Application::Poster()([] {})) << "a poster of no app takes nothing";
}

} // namespace
} // namespace kwo::platform::test
