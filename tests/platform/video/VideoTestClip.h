// Short videos made by the test itself: frame i is a solid picture whose
// red level is Red(i), so a reader can tell which frame it sees.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/video/VideoWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kwo::test {

inline uint8_t ClipRed(int frame)
{
    return static_cast<uint8_t>(20 + 22 * frame);
}

// The frame whose red level is nearest to `red` (the encoder is lossy).
inline int ClipFrameOf(int red)
{
    const int f = (red - 20 + 11) / 22;
    return f < 0 ? 0 : f;
}

inline bool WriteTestClip(const std::string& path, int frames, int width = 64, int height = 48, int fps = 10)
{
    std::string error;
    auto writer = platform::VideoWriter::Create(path, width, height, fps, error);
    EXPECT_NE(writer, nullptr) << error;
    if (!writer)
        return false;
    for (int i = 0; i < frames; ++i) {
        platform::RgbaImage img(width, height);
        for (size_t p = 0; p < img.mPixels.size(); p += 4) {
            img.mPixels[p] = ClipRed(i);
            img.mPixels[p + 1] = 90;
            img.mPixels[p + 2] = 160;
            img.mPixels[p + 3] = 255;
        }
        if (!writer->Write(img))
            return false;
    }
    return writer->Finish();
}

} // namespace kwo::test
