// Runs one app instance headless for tests: its own Application and Scene
// with the app's own screen and device stand-ins, a FakeClock (shared by
// every harness alive unless the test brings one, so two harnesses are two
// phones on one clock), a fresh temporary data folder that is removed
// again, and helpers to step frames, send the app to the background, turn
// the phone and feed touches and keys. Its camera (AppCamera) is a
// ScriptedCamera the test feeds pictures through Camera(); its Bluetooth LE
// stack (BluetoothLE) is the simulated one with a PIN display, Ble().
//
// Each step makes its app current (see AppContext), so test code after
// `phone.Step()` reads that phone; `auto scope = phone.MakeCurrent();`
// reads one without stepping it.
//
//   Harness h;
//   h.Boot([](Scene&) { BuildMainScene(); });
//   h.Step(10);
//   EXPECT_TRUE(h.IsActive("Canvas/LoginPage(Clone)"));
//
// Layers above (UI, rendering) extend it without changing this class: they
// keep their per-harness state in Extension<T>() and add their operations
// (Click, Type, TextOf, Screenshot, ...) next to these.
#pragma once

#include "platform/base/Clock.h"
#include "platform/ble/SimulatedBleStack.h"
#include "platform/camera/ScriptedCamera.h"
#include "platform/scene/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace kwo::platform {

class Harness {
public:
    struct Options {
        int screenWidth = 1080;
        int screenHeight = 1920;
        // An existing folder to use as the data folder (kept afterwards);
        // empty makes a temporary one that is removed at destruction.
        std::string dataFolder{};
        // A clock the test already made (and maybe installed); by default the
        // clock of a harness alive already, else a new one.
        std::shared_ptr<FakeClock> clock{};
    };

    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Application& App() { return *mApp; }
    // This phone's app current for the scope's lifetime.
    [[nodiscard]] Scene::Scope MakeCurrent() { return Scene::Scope(GetScene()); }
    Scene& GetScene() { return mApp->GetScene(); }
    InputState& Input() { return GetScene().Input(); }
    FakeClock& Clock() { return *mClock; }
    // The phone's camera: Push() a picture, SetVideoRotationAngle(),
    // SetOpenFails(true) for a phone without one.
    ScriptedCamera& Camera() { return *mCamera; }
    // The phone's Bluetooth LE stack: set its Options() for faults, read
    // what its display took.
    SimulatedBleStack& Ble() { return *mBle; }
    const std::string& DataFolder() const { return mDataFolder; }

    // Builds the scene inside a load scope (fields wired before Awake), then
    // runs one frame so every Start has happened.
    void Boot(const std::function<void(Scene&)>& build);
    // Runs frames of dt seconds, moving the fake clock by dt before each.
    void Step(int frames = 1, float dt = 1.f / 60.f);
    // Frames of dt until at least `seconds` have passed.
    void StepSeconds(double seconds, float dt = 1.f / 60.f);
    // Moves the clock without running frames (time passing in the background).
    void AdvanceClock(double seconds) { mClock->Advance(seconds); }

    void Background();
    void Foreground();
    // The phone is turned a quarter (see Screen::Rotate), then one frame runs.
    bool Rotate();

    Ref<GameObject> Find(std::string_view path) { return GetScene().Find(path); }
    // Active in the hierarchy; false when there is no such object.
    bool IsActive(std::string_view path);

    // Input at screen pixels (origin bottom-left). Each runs the frames the
    // input needs to be seen: a press in one frame, its release in the next.
    void Tap(Vector2 screenPoint, int fingerId = 1);
    void TouchDown(Vector2 screenPoint, int fingerId = 1);
    void TouchMove(Vector2 screenPoint, int fingerId = 1);
    void TouchUp(Vector2 screenPoint, int fingerId = 1);
    void PressKey(Key key);
    void PressEnter() { PressKey(Key::Return); }
    void PressTab() { PressKey(Key::Tab); }
    void PressBack() { PressKey(Key::Escape); }
    void TypeText(std::string utf8);

    // URLs the app asked to open (nothing is launched under a harness).
    const std::vector<std::string>& OpenedUrls() const { return *mOpenedUrls; }

    // One T per harness, made with T(Harness&) on first use and destroyed
    // before the scene goes.
    template <class T> T& Extension()
    {
        for (auto& [type, ptr] : mExtensions)
            if (type == std::type_index(typeid(T)))
                return *static_cast<T*>(ptr.get());
        auto owned = std::shared_ptr<T>(new T(*this));
        T& ref = *owned;
        mExtensions.emplace_back(std::type_index(typeid(T)), std::move(owned));
        return ref;
    }

private:
    std::shared_ptr<FakeClock> mClock;
    std::string mDataFolder;
    bool mOwnsDataFolder = false;
    std::shared_ptr<std::vector<std::string>> mOpenedUrls;
    std::shared_ptr<ScriptedCamera> mCamera;
    std::shared_ptr<SimulatedBleStack> mBle;
    std::unique_ptr<Application> mApp;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> mExtensions;
};

} // namespace kwo::platform
