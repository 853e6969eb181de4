// A picture as 32-bit RGBA pixels (bytes R, G, B, A), rows from the top.
//
// The common currency of the QR writer and reader and of camera frames.
// It is a plain value: copy it to keep a frame, swap it to hand one over
// without copying the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kwo::platform {

// How the rows of a block of pixels run: a picture's from its top, a
// texture's (as texture coordinates count them) from its bottom.
enum class RowOrder { TopDown, BottomUp };

struct RgbaImage {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mPixels; // mWidth * mHeight * 4 bytes

    RgbaImage() = default;
    RgbaImage(int width, int height)
        : mWidth(width)
        , mHeight(height)
        , mPixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0)
    {
    }

    bool Empty() const { return mWidth <= 0 || mHeight <= 0; }
    uint8_t* Row(int y) { return mPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth) * 4; }
    const uint8_t* Row(int y) const
    {
        return mPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth) * 4;
    }
};

} // namespace kwo::platform
