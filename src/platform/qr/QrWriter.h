// Draws a text as a QR code: a square RGBA picture of a given width.
//
// The code fills the picture with a quiet zone around it, black modules on
// white, rows from the top. Text is written as UTF-8 (with the ECI marker
// when it is not plain ASCII) so names with umlauts come back unchanged.
#pragma once

#include "platform/base/RgbaImage.h"

#include <string_view>

namespace kwo::platform {

class QrWriter {
public:
    // Widths outside 1..kMaxWidth are refused; a QR code of more than a
    // few thousand pixels is a caller's mistake, not a picture.
    static constexpr int kMaxWidth = 4096;

    // The code of text, exactly width x width pixels; an empty image when
    // the width is out of range, the text is empty or too long for a QR
    // code, or the width is too small to give every module one pixel.
    [[nodiscard]] static RgbaImage Write(std::string_view text, int width);
};

} // namespace kwo::platform
