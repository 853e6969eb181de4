// Draws a text as a QR code: a square RGBA picture of a given width.
//
// Black modules on white, rows from the top, each module a whole number of
// pixels, centred with a quiet zone of at least four modules around it (a
// camera needs that white border to find the code on a dark surface). Text is written as UTF-8 (with the ECI
// marker when it is not plain ASCII) so names with umlauts come back unchanged.
#pragma once

#include "platform/base/RgbaImage.h"

#include <string_view>

namespace kwo::platform {

class QrWriter {
public:
    // Widths outside 1..kMaxWidth are refused; a QR code of more than a
    // few thousand pixels is a caller's mistake, not a picture.
    static constexpr int kMaxWidth = 4096;
    static constexpr int kQuietModules = 4;

    // The code of text, exactly width x width pixels; an empty image when
    // the width is out of range, the text is empty or too long for a QR
    // code, or the width is too small to give every module and the quiet
    // zone one pixel.
    [[nodiscard]] static RgbaImage Write(std::string_view text, int width);
};

} // namespace kwo::platform
