// Writes a picture as a lossless PNG file, for pictures that leave the app
// (QR codes to show on another screen, test pictures).
#pragma once

#include "platform/base/RgbaImage.h"

#include <string>

namespace kwo::platform {

// False when the picture is empty or the file cannot be written.
[[nodiscard]] bool WritePngFile(const std::string& path, const RgbaImage& picture);

} // namespace kwo::platform
