// Frame timing as the components see it: frame deltas, frame count, game
// time, real time since start-up and the global time scale.
//
// The frame loop calls BeginFrame() once per frame; everything else only
// reads. Real time comes from Clock, so a FakeClock drives it in tests.
// Each app (AppContext) counts its own frames and time.
#pragma once

#include <cstdint>

namespace kwo::platform {

class Time {
public:
    // Seconds of the last frame, scaled by TimeScale().
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled delta, low-pass filtered so one slow frame does not jolt animations.
    static float SmoothDeltaTime();
    static float FixedDeltaTime() { return 0.02f; }
    static int64_t FrameCount();
    // Scaled seconds since start-up, advanced per frame.
    static double GameTime();
    // Unscaled seconds since start-up, read from the clock at the moment of the call.
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int64_t UtcNowTicks();

    // Frame loop only: starts a frame that lasted unscaledDelta seconds.
    static void BeginFrame(float unscaledDelta);
    // Restarts every reading at zero with the current clock as the origin.
    static void Reset();
};

} // namespace kwo::platform
