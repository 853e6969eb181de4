// Picks the camera the app films with, from a command-line choice.
//
// "" means the default camera: the first V4L2 device that can capture,
// else none. "none" is no camera. A path under /dev is that V4L2 device;
// any other path is a file camera (a picture, a folder of pictures or a
// video). The camera is made, not opened: Play() opens it, and a missing
// file or device shows there.
#pragma once

#include "platform/camera/VideoCamera.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kwo::platform {

class CameraSource {
public:
    // Null for "none", and for the default when no webcam is there.
    [[nodiscard]] static std::unique_ptr<VideoCamera> Make(std::string_view choice, int rotationAngle = 0);
    // "0", "90", "180" or "270"; none for anything else.
    [[nodiscard]] static std::optional<int> ParseRotationAngle(std::string_view text);
};

} // namespace kwo::platform
