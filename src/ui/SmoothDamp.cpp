#include "ui/SmoothDamp.h"

#include <algorithm>

namespace kwo {

float SmoothDamp(
    float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    // With an infinite maxSpeed the bound is infinite too; clamp then keeps the value.
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float clampedTarget = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = clampedTarget + (change + temp) * e;
    // Overshoot is judged against the target as given, not the speed-limited one.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = 0.f;
    }
    return out;
}

} // namespace kwo
