// Finds a QR code in a picture and returns its text.
//
// The reader looks straight at the caller's 32-bit RGBA pixels (the
// decoder reads that layout itself, so a camera frame is not converted or
// copied first). It tries hard: codes that are small, turned, seen at a
// slant, washed out or unevenly lit in a full camera frame are found; only
// a frame where nothing is found that way is read once more from a grey
// copy at half size (2 x 2 means), for dim and grainy pictures. Pixels are
// read only during Read(); the reader keeps nothing of them.
#pragma once

#include "platform/base/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kwo::platform {

class QrReader {
public:
    // Longest side and largest area accepted; bigger pictures are refused
    // rather than decoded for seconds.
    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = 40'000'000;

    // The text of the first QR code found, or none: none also for sizes out
    // of range and for fewer than width * height * 4 bytes of pixels.
    [[nodiscard]] std::optional<std::string> Read(
        std::span<const uint8_t> rgba, int width, int height, RowOrder order = RowOrder::TopDown) const;
    [[nodiscard]] std::optional<std::string> Read(const RgbaImage& image) const
    {
        return Read(image.mPixels, image.mWidth, image.mHeight);
    }
};

} // namespace kwo::platform
