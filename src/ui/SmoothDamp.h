// Critically damped ease-in/ease-out smoothing of one value towards a target
// (the spring of the page slide). Called once per frame with that frame's
// delta time; the velocity is carried by the caller between calls.
//
//   float v = 0.f;
//   x = SmoothDamp(x, 0.f, v, 0.1f, std::numeric_limits<float>::infinity(), dt);
//
// All arithmetic is in 32-bit floats so that a slide lands on the same
// positions frame by frame on every build.
#pragma once

namespace kwo {

// Moves current towards target; velocity is updated in place. smoothTime is
// roughly the time to reach the target (clamped to at least 0.0001 s);
// maxSpeed limits the change per second (infinity: no limit). A step that
// would pass the target stops exactly on it with zero velocity.
float SmoothDamp(
    float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

} // namespace kwo
