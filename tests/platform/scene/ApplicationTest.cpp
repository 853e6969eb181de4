#include "Recorder.h"

#include "platform/base/Clock.h"
#include "platform/base/Time.h"
#include "platform/scene/Application.h"
#include "platform/scene/Input.h"

#include <gtest/gtest.h>

namespace kwo::platform::test {
namespace {

using Lines = std::vector<std::string>;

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
    for (FramePhase p : {FramePhase::Events, FramePhase::Layout, FramePhase::Render, FramePhase::AfterRender})
        app.AddFrameHook(p, [&j, p] { j.Add("hook" + std::to_string(static_cast<int>(p))); });
    const int events
        = app.AddFrameHook(FramePhase::Events, [&] { Scene::Current()->Input().PostKey(Key::Escape, true); });
    r->onUpdate = [&j](Recorder&) { j.Add(Input::GetKeyDown(Key::Escape) ? "key seen" : "no key"); };
    app.Step(0.001f);
    EXPECT_EQ(j.lines, (Lines{"hook0", "a.Update", "key seen", "a.LateUpdate", "hook1", "hook2", "hook3"}));
    app.RemoveFrameHook(events);
    j.Clear();
    app.Step(0.001f);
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
    phoneA.AddFrameHook(FramePhase::Events, [&] { seenA = Application::PersistentDataPath(); });
    phoneB.AddFrameHook(FramePhase::Events, [&] { seenB = Application::PersistentDataPath(); });
    phoneA.Step(0.01f);
    phoneB.Step(0.01f);
    EXPECT_EQ(seenA, "/tmp/a");
    EXPECT_EQ(seenB, "/tmp/b");
    EXPECT_FALSE(Application::Version().empty());
}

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
    std::string seen = "unset";
    {
        Application app;
        app.SetPersistentDataPath("/tmp/phone");
        GameObject::Create("Prefs")->AddComponent<SavesOnDestroy>(&seen);
    }
    EXPECT_EQ(seen, "/tmp/phone");
}

} // namespace
} // namespace kwo::platform::test
