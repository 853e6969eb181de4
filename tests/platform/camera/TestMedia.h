// Writes the pictures and videos the camera tests film, with FFmpeg's own
// encoders, so no media file has to live in the repository.
#pragma once

#include "platform/base/RgbaImage.h"

#include <filesystem>
#include <vector>

namespace kwo::platform::test {

// A picture of one colour.
RgbaImage Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b);
// Lossless PNG; false when the encoder fails.
bool WritePng(const std::filesystem::path& path, const RgbaImage& picture);
// JPEG (lossy); false when the encoder fails.
bool WriteJpeg(const std::filesystem::path& path, const RgbaImage& picture);
// An MPEG-4 video of the frames at `fps` (the container follows the file
// name: .avi, .mp4, .mkv); false when encoding fails.
bool WriteVideo(const std::filesystem::path& path, const std::vector<RgbaImage>& frames, int fps);

} // namespace kwo::platform::test
