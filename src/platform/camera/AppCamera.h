// The camera of the current app (AppContext): the one the phone films
// with, chosen once at start-up (kwopin --camera, a test's scripted
// camera) and opened by whichever screen asks for it. Two apps in one
// process each have their own, so one phone's scanner never sees the
// other's pictures.
//
//   AppCamera::Install(CameraSource::Make(choice, angle));
//   std::shared_ptr<VideoCamera> camera = AppCamera::Get(); // null: none
//
// The camera is shared, not handed over: a screen that re-opens it (after
// the phone turned) plays the same device again, as a phone has only one.
#pragma once

#include "platform/camera/VideoCamera.h"

#include <memory>

namespace kwo::platform {

class AppCamera {
public:
    // Null stands for a phone without a camera, which is also what an app
    // that never installed one has.
    static void Install(std::shared_ptr<VideoCamera> camera);
    [[nodiscard]] static std::shared_ptr<VideoCamera> Get();
};

} // namespace kwo::platform
