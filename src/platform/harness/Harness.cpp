#include "platform/harness/Harness.h"

#include "platform/base/Log.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/camera/AppCamera.h"
#include "platform/device/OS.h"
#include "platform/device/Screen.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kwo::platform {

namespace {
// Harnesses alive together share one clock unless a test brings its own:
// two phones side by side see the same time.
std::weak_ptr<FakeClock>& SharedClock()
{
    static std::weak_ptr<FakeClock> clock;
    return clock;
}

std::string MakeTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kwopin-harness-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Harness: cannot create a temporary data folder");
    return pattern;
}
} // namespace

Harness::Harness()
    : Harness(Options{})
{
}

Harness::Harness(Options options)
{
    mClock = options.clock ? options.clock : SharedClock().lock();
    if (!mClock)
        mClock = std::make_shared<FakeClock>();
    SharedClock() = mClock;
    if (options.dataFolder.empty()) {
        mDataFolder = MakeTempFolder();
        mOwnsDataFolder = true;
    } else {
        mDataFolder = options.dataFolder;
    }

    // The device stand-ins, the screen and the clock are the app's own, so
    // they start at their defaults with it and go with it.
    mApp = std::make_unique<Application>();
    mApp->SetPersistentDataPath(mDataFolder);
    mApp->SetClock(mClock);
    mOpenedUrls = std::make_shared<std::vector<std::string>>();
    Scene::Scope current(mApp->GetScene());
    std::weak_ptr<std::vector<std::string>> weak = mOpenedUrls;
    OS::SetUrlOpener([weak](const std::string& url) {
        if (auto list = weak.lock())
            list->push_back(url);
        return true;
    });
    Screen::SetResolution(options.screenWidth, options.screenHeight);
    mCamera = std::make_shared<ScriptedCamera>();
    AppCamera::Install(mCamera);
    mBle = std::make_shared<SimulatedBleStack>();
    BluetoothLE::Install(mBle);
}

Harness::~Harness()
{
    // Extensions may hold scene handles and frame hooks: they go first,
    // then the scene, then the files the app wrote.
    mExtensions.clear();
    mApp.reset();
    if (mOwnsDataFolder) {
        std::error_code ec;
        std::filesystem::remove_all(mDataFolder, ec);
        if (ec)
            Log::Warning("Harness: could not remove the temporary data folder: " + ec.message());
    }
}

void Harness::Boot(const std::function<void(Scene&)>& build)
{
    {
        Scene::LoadScope load(GetScene());
        build(GetScene());
    }
    Step(1);
}

void Harness::Step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        mClock->Advance(dt);
        mApp->Step(dt);
    }
}

void Harness::StepSeconds(double seconds, float dt)
{
    if (dt <= 0.f)
        return;
    double passed = 0.0;
    while (passed + 1e-9 < seconds) {
        Step(1, dt);
        passed += dt;
    }
}

void Harness::Background()
{
    mApp->Pause(true);
    Step(1);
}

void Harness::Foreground()
{
    mApp->Pause(false);
    Step(1);
}

bool Harness::Rotate()
{
    bool turned = false;
    {
        Scene::Scope current(GetScene());
        turned = Screen::Rotate();
    }
    Step(1);
    return turned;
}

bool Harness::IsActive(std::string_view path)
{
    Ref<GameObject> go = Find(path);
    return go && go->ActiveInHierarchy();
}

void Harness::TouchDown(Vector2 p, int fingerId)
{
    Input().PostTouchDown(fingerId, p);
    Step(1);
}

void Harness::TouchMove(Vector2 p, int fingerId)
{
    Input().PostTouchMove(fingerId, p);
    Step(1);
}

void Harness::TouchUp(Vector2 p, int fingerId)
{
    Input().PostTouchUp(fingerId, p);
    Step(1);
}

void Harness::Tap(Vector2 p, int fingerId)
{
    TouchDown(p, fingerId);
    TouchUp(p, fingerId);
    Step(1); // the frame after the release, when the touch is gone
}

void Harness::PressKey(Key key)
{
    Input().PostKey(key, true);
    Input().PostKey(key, false);
    Step(2);
}

void Harness::TypeText(std::string utf8)
{
    Input().PostText(std::move(utf8));
    Step(1);
}

} // namespace kwo::platform
