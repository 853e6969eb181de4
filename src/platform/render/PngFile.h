// Writes a picture as a lossless PNG file, for pictures that leave the app
// (QR codes to show on another screen, test pictures).
#pragma once

#include "platform/base/RgbaImage.h"

#include <string>

namespace kwo::platform {

// False when the picture is empty or the file cannot be written.
[[nodiscard]] bool WritePngFile(const std::string& path, const RgbaImage& picture);
// The same as a lossy JPEG of quality 1..100 (alpha is dropped), for
// pictures whose size matters more than exact pixels.
[[nodiscard]] bool WriteJpegFile(const std::string& path, const RgbaImage& picture, int quality = 90);

} // namespace kwo::platform
