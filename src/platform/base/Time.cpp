/*
 * Keeps frame times per app context. BeginFrame() sets the values that the getters return until
 * the next frame, while real time and UTC are read from the clock at each call.
 */
#include "platform/base/Time.h"

#include "platform/base/AppContext.h"
#include "platform/base/Clock.h"

#include <atomic>

namespace kwo::platform {

namespace {
// Made on first use in a context, so real time counts from that moment until Reset() moves the
// origin.
struct State {
    float delta = 0.f;
    float unscaled = 0.f;
    float smooth = 0.f;
    int64_t frames = 0;
    double gameTime = 0.0;
    // Worker threads read real time and the scale (of the process context).
    std::atomic<int64_t> originNs{Clock::Get().MonotonicNs()};
    std::atomic<float> scale{1.f};
};
State& S()
{
    return AppContext::Current().Get<State>();
}
} // namespace

float Time::DeltaTime()
{
    return S().delta;
}
float Time::UnscaledDeltaTime()
{
    return S().unscaled;
}
float Time::SmoothDeltaTime()
{
    return S().smooth;
}
int64_t Time::FrameCount()
{
    return S().frames;
}
double Time::GameTime()
{
    return S().gameTime;
}
float Time::TimeScale()
{
    return S().scale.load();
}
void Time::SetTimeScale(float scale)
{
    // Negative scales become 0, so game time can stand still but not run backwards.
    S().scale.store(scale < 0.f ? 0.f : scale);
}
int64_t Time::UtcNowTicks()
{
    return Clock::Get().UtcNowTicks();
}

double Time::RealtimeSinceStartup()
{
    return static_cast<double>(Clock::Get().MonotonicNs() - S().originNs.load()) / 1e9;
}

void Time::BeginFrame(float unscaledDelta)
{
    State& s = S();
    if (unscaledDelta < 0.f)
        unscaledDelta = 0.f;
    s.unscaled = unscaledDelta;
    s.delta = unscaledDelta * s.scale.load();
    // The first frame sets the average; later ones move it a fifth of the way, so 0.020 followed
    // by a delta of 0.030 gives 0.022.
    s.smooth = s.frames == 0 ? s.delta : s.smooth + (s.delta - s.smooth) * 0.2f;
    s.gameTime += s.delta;
    ++s.frames;
}

void Time::Reset()
{
    State& s = S();
    s.delta = s.unscaled = s.smooth = 0.f;
    s.frames = 0;
    s.gameTime = 0.0;
    s.originNs.store(Clock::Get().MonotonicNs());
    s.scale.store(1.f);
}

} // namespace kwo::platform
