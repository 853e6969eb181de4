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
#pragma once

#include "platform/scene/Scene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kwo::platform {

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

    Scene& GetScene() { return mScene; }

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

    Scene mScene;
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
