/*
 * Checks the smoothing step against six fixed rows of input and output, then runs it frame by
 * frame from 1000 towards 0 to count the steps and rule out overshoot. SmoothDamp returns the new
 * position and rewrites the velocity passed to it, so the loop has to hand the same variable back
 * in with each frame.
 */
#include "ui/SmoothDamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kwo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SmoothDampTest, OneStepMatchesPublishedFormula)
{
    struct Case {
        const char* what;
        float current, target, velocity, smoothTime, maxSpeed, dt;
        float out, velocityOut;
    };
    // Reference values worked out by hand from the Game Programming Gems 4 formula.
    const Case cases[] = {
        {"from the right at 60 fps", 1000.f, 0.f, 0.f, 0.1f, kInf, 1.f / 60.f, 955.5408f, -4777.704f},
        {"from the left at 60 fps", -1000.f, 0.f, 0.f, 0.1f, kInf, 1.f / 60.f, -955.5408f, 4777.704f},
        {"one long frame", 1000.f, 0.f, 0.f, 0.1f, kInf, 0.5f, 37.41497f, -680.2721f},
        {"speed limit clamps the change", 10.f, 0.f, 0.f, 0.1f, 50.f, 1.f / 60.f, 9.777704f, -23.88852f},
        {"overshoot stops on the target", 1.f, 0.f, -1000.f, 0.1f, kInf, 1.f / 60.f, 0.f, 0.f},
        {"zero smoothing time is clamped", 1000.f, 0.f, 0.f, 0.f, kInf, 1.f / 60.f, 0.03817736f, -761.2634f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v = c.velocity;
        const float out = SmoothDamp(c.current, c.target, v, c.smoothTime, c.maxSpeed, c.dt);
        // The tolerance grows with the expected value, about 0.096 for 955.5408. The fixed 1e-5
        // matters for the overshoot row, where the expected value is 0 and the relative part
        // vanishes.
        EXPECT_NEAR(out, c.out, std::fabs(c.out) * 1e-4f + 1e-5f);
        EXPECT_NEAR(v, c.velocityOut, std::fabs(c.velocityOut) * 1e-4f + 1e-5f);
    }
}

TEST(SmoothDampTest, ConvergesWithoutOvershootAtSteadyFrameRates)
{
    struct Case {
        float dt;
        int steps; // until |x| <= 0.01, from 1000 towards 0
    };
    // 43 frames of 1/60 s are about 0.72 s and 22 frames of 1/30 s about 0.73 s, so the settling
    // time hardly depends on the frame rate.
    const Case cases[] = {{1.f / 60.f, 43}, {1.f / 30.f, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        float x = 1000.f, v = 0.f, last = x;
        int n = 0;
        // The cap on n ends the loop if x never settles; the step count then fails the test.
        while (std::fabs(x) > 0.01f && n < 1000) {
            x = SmoothDamp(x, 0.f, v, 0.1f, kInf, c.dt);
            ASSERT_LE(x, last);
            ASSERT_GE(x, 0.f);
            last = x;
            ++n;
        }
        EXPECT_EQ(n, c.steps);
    }
}

} // namespace
} // namespace kwo
