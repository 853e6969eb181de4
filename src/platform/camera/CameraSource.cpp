/*
 * Turns the command-line choice into a camera of the matching kind and sets its rotation before it
 * is handed out. Only the default choice probes devices here; a named device or path goes into its
 * camera as given.
 */
#include "platform/camera/CameraSource.h"

#include "platform/camera/FileCamera.h"
#include "platform/camera/V4l2Camera.h"

namespace kwo::platform {

std::unique_ptr<VideoCamera> CameraSource::Make(std::string_view choice, int rotationAngle)
{
    std::unique_ptr<VideoCamera> camera;
    if (choice == "none") {
        return nullptr;
    }
    if (choice.empty()) {
        const auto device = V4l2Camera::FindFirst();
        if (!device) {
            return nullptr;
        }
        camera = std::make_unique<V4l2Camera>(*device);
    } else if (choice.starts_with("/dev/")) {
        camera = std::make_unique<V4l2Camera>(std::string(choice));
    } else {
        camera = std::make_unique<FileCamera>(std::filesystem::path(choice));
    }
    camera->SetVideoRotationAngle(rotationAngle);
    return camera;
}

std::optional<int> CameraSource::ParseRotationAngle(std::string_view text)
{
    for (int angle : {0, 90, 180, 270}) {
        // The whole text must match, so "090", "+90" and "90 " give none.
        if (text == std::to_string(angle)) {
            return angle;
        }
    }
    return std::nullopt;
}

} // namespace kwo::platform
