#include "platform/scene/Application.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Time.h"
#include "platform/scene/Input.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifndef KWO_APP_VERSION
#define KWO_APP_VERSION "0.0.0"
#endif

namespace kwo::platform {

struct Application::Poster::Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    bool closed = false;
};

bool Application::Poster::operator()(std::function<void()> work) const
{
    if (!mQueue || !work)
        return false;
    {
        std::lock_guard lock(mQueue->mutex);
        if (!mQueue->closed) {
            mQueue->work.push_back(std::move(work));
            return true;
        }
    }
    // Dropped outside the lock: its captures may post again as they go.
    work = nullptr;
    return false;
}

Application::Application()
    : mPosted(std::make_shared<Poster::Queue>())
    , mVersion(KWO_APP_VERSION)
{
    mScene.mApplication = this;
    mScene.mContext = &mContext;
    MakeCurrent();
    Scene::Scope current(mScene);
    Time::Reset();
}

Application::~Application()
{
    // Work still queued goes unrun, and nothing more is taken.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mPosted->mutex);
        mPosted->closed = true;
        dropped.swap(mPosted->work);
    }
    {
        Scene::Scope current(mScene);
        dropped.clear();
    }
    // OnDestroy handlers may still ask for the data folder (to save), so the
    // objects go while this application is still reachable.
    mScene.DestroyAll();
    mScene.mApplication = nullptr;
    mScene.mContext = nullptr;
}

void Application::SetClock(std::shared_ptr<IClock> clock)
{
    Scene::Scope current(mScene);
    Clock::Set(std::move(clock));
    Time::Reset();
}

bool Application::Post(std::function<void()> work)
{
    return GetPoster()(std::move(work));
}

void Application::RunPosted()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mPosted->mutex);
        if (mPosted->work.empty())
            return;
        work.swap(mPosted->work);
    }
    for (auto& item : work) {
        try {
            item();
        } catch (const std::exception& e) {
            Log::Error(std::string("posted work failed: ") + e.what());
        } catch (...) {
            Log::Error("posted work failed");
        }
        // Its captures go now, on this thread, with the app still current.
        item = nullptr;
    }
    mScene.FlushDestroyed();
}

Application* Application::Current()
{
    Scene* s = Scene::Current();
    return s ? s->GetApplication() : nullptr;
}

int Application::AddFrameHook(FramePhase phase, Hook hook)
{
    const int id = mNextHookId++;
    mHooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Application::RemoveFrameHook(int id)
{
    std::erase_if(mHooks, [id](const HookEntry& h) { return h.id == id; });
}

void Application::RunHooks(FramePhase phase)
{
    // A copy: hooks may add or remove hooks while they run.
    const std::vector<HookEntry> hooks = mHooks;
    for (const HookEntry& h : hooks) {
        if (h.phase != phase || !h.hook)
            continue;
        try {
            h.hook();
        } catch (const std::exception& e) {
            Log::Error(std::string("frame hook failed: ") + e.what());
        }
    }
    mScene.FlushDestroyed();
}

void Application::Step(float dt)
{
    MakeCurrent();
    Scene::Scope current(mScene);
    InputState& input = mScene.Input();
    input.BeginFrame();
    RunPosted();
    RunHooks(FramePhase::Events);
    input.ApplyPosted();
    if (mPaused)
        return; // in the background only events are pumped, as on a phone
    // A quit that came with this frame's events ends the program now: the
    // rest of the frame (a task's key derivation, a render waiting for the
    // display) would only keep the closed window on screen.
    if (mQuit)
        return;

    Time::BeginFrame(dt);
    // Capped so a long stall (debugger, suspended laptop) does not replay
    // hundreds of fixed steps at once.
    mFixedAccumulator = std::min<double>(mFixedAccumulator + Time::DeltaTime(), kMaxDeltaTime);
    const double fixed = Time::FixedDeltaTime();
    while (mFixedAccumulator + 1e-6 >= fixed) {
        mFixedAccumulator -= fixed;
        mScene.RunFixedUpdate();
    }
    mScene.RunUpdate();
    mScene.RunLateUpdate();
    RunHooks(FramePhase::Layout);
    RunHooks(FramePhase::Render);
    mScene.RunRenderObject();
    RunHooks(FramePhase::AfterRender);
    mScene.FlushDestroyed();
}

void Application::Run()
{
    MakeCurrent();
    IClock& clock = Clock::Get();
    int64_t last = clock.MonotonicNs();
    float dt = 1.f / 60.f;
    while (!mQuit) {
        Step(dt);
        if (mFrameRateCap > 0 || mPaused) {
            const int fps = mPaused ? 10 : mFrameRateCap;
            const int64_t budget = 1'000'000'000LL / fps;
            const int64_t spent = clock.MonotonicNs() - last;
            if (spent < budget)
                std::this_thread::sleep_for(std::chrono::nanoseconds(budget - spent));
        }
        const int64_t now = clock.MonotonicNs();
        dt = std::clamp(static_cast<float>(now - last) / 1e9f, 0.f, kMaxDeltaTime);
        last = now;
    }
}

void Application::Pause(bool paused)
{
    if (paused == mPaused)
        return;
    mPaused = paused;
    MakeCurrent();
    Scene::Scope current(mScene);
    if (paused)
        mScene.Input().PostReleaseAll();
    mScene.SendApplicationPause(paused);
}

std::string Application::PersistentDataPath()
{
    Application* app = Current();
    return app ? app->mDataPath : std::string{};
}

std::string Application::Version()
{
    Application* app = Current();
    return app ? app->mVersion : std::string(KWO_APP_VERSION);
}

} // namespace kwo::platform
