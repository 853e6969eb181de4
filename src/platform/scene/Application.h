// The frame loop of one app instance. It owns the Scene and runs each frame
// in phases: events -> fixed steps (0.02 s, as many as are due) -> Update ->
// LateUpdate -> layout -> render -> OnRenderObject -> after-render -> end of
// frame destruction. Tests call Step(dt); the desktop program calls Run().
//
// Layers above the scene (window, UI, rendering) plug into the phases with
// AddFrameHook, so this layer knows nothing about SDL:
//   app.AddFrameHook(FramePhase::Events, [&] { window.Pump(app); });
// While paused (app in the background) frames only pump events, and a frame
// whose events asked to quit ends after them.
//
// The app's state (settings store, screen, clock, singletons, cipher) lives
// in its AppContext, not in the process: two Applications are two phones.
// An app is current while it runs its frame, its components' callbacks and
// the work posted to it; between frames the one that ran (or was made) last
// stays current, and a test reads another phone inside a Scene::Scope of
// its scene. Other threads hand work to the app with Post.
#pragma once

#include "platform/base/AppContext.h"
#include "platform/scene/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kwo::platform {

class IClock;

enum class FramePhase { Events, Layout, Render, AfterRender };

class Application {
public:
    using Hook = std::function<void()>;

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application whose scene is current (the one being stepped).
    static Application* Current();
    // Makes this app current outside every scope (see AppContext).
    void MakeCurrent() { mScene.MakeResident(); }

    Scene& GetScene() { return mScene; }
    AppContext& Context() { return mContext; }
    // Gives the app a clock of its own (null: the process clock) and starts
    // its frame times from that clock's now.
    void SetClock(std::shared_ptr<IClock> clock);

    // Hands work to the app from any thread. It runs on the thread that
    // steps the app, at the start of the next frame's event phase (in the
    // background too), with the app current; work posted from posted work
    // runs in the frame after, so a task that posts itself again cannot hold
    // a frame up. False, and the work is dropped, once the app is being
    // destroyed. A thread that may still post while the app goes keeps a
    // Poster rather than a reference to the app.
    bool Post(std::function<void()> work);
    class Poster {
    public:
        Poster() = default;
        bool operator()(std::function<void()> work) const;
        explicit operator bool() const { return mQueue != nullptr; }

    private:
        friend class Application;
        struct Queue;
        explicit Poster(std::shared_ptr<Queue> queue)
            : mQueue(std::move(queue))
        {
        }
        std::shared_ptr<Queue> mQueue;
    };
    Poster GetPoster() const { return Poster(mPosted); }

    // Hooks run in the order added; the returned id removes one again.
    int AddFrameHook(FramePhase phase, Hook hook);
    void RemoveFrameHook(int id);

    // One frame that lasted dt seconds (unscaled).
    void Step(float dt);
    // Frames until Quit(): the delta is the real time between frames, capped
    // at kMaxDeltaTime. Without a display that waits for vsync, set
    // SetFrameRateCap(60) so frames do not spin.
    void Run();
    void SetFrameRateCap(int framesPerSecond) { mFrameRateCap = framesPerSecond; }

    // Going to the background (true) and back (false): every active
    // component hears OnApplicationPause; held touches and keys are released.
    void Pause(bool paused);
    bool IsPaused() const { return mPaused; }
    void Quit() { mQuit = true; }
    bool QuitRequested() const { return mQuit; }

    // The folder for the app's own files; set at start-up by the program or
    // the harness. Static readers see the current application's value.
    static std::string PersistentDataPath();
    void SetPersistentDataPath(std::string path) { mDataPath = std::move(path); }
    static std::string Version();
    void SetVersion(std::string version) { mVersion = std::move(version); }

    static constexpr float kMaxDeltaTime = 1.f / 3.f;

private:
    struct HookEntry {
        int id;
        FramePhase phase;
        Hook hook;
    };
    void RunHooks(FramePhase phase);
    void RunPosted();

    // Declared before the scene: the objects' OnDestroy handlers still use it.
    AppContext mContext;
    Scene mScene;
    std::shared_ptr<Poster::Queue> mPosted;
    std::vector<HookEntry> mHooks;
    int mNextHookId = 1;
    double mFixedAccumulator = 0.0;
    bool mPaused = false;
    bool mQuit = false;
    int mFrameRateCap = 0;
    std::string mDataPath;
    std::string mVersion;
};

} // namespace kwo::platform
