// What the video tests share: short videos made by the test itself, and a
// fixture that steps its own app until the decoding worker has caught up.
//
// Frame i of a test clip is a solid picture whose red level is ClipRed(i),
// so a reader can tell which frame it sees; its top rows (kClipTopRows)
// are green (ClipTopGreen) where the rest is not, so a reader can also
// tell which way up it holds them.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/harness/Harness.h"
#include "platform/video/VideoWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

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

constexpr int kClipTopRows = 8;
constexpr uint8_t kClipTopGreen = 240, kClipGreen = 40;

// Whether a green level is that of the clip's top rows.
inline bool IsClipTop(int green)
{
    return green > (kClipTopGreen + kClipGreen) / 2;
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
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = img.Row(y) + static_cast<size_t>(x) * 4;
                p[0] = ClipRed(i);
                p[1] = y < kClipTopRows ? kClipTopGreen : kClipGreen;
                p[2] = 160;
                p[3] = 255;
            }
        if (!writer->Write(img))
            return false;
    }
    return writer->Finish();
}

class VideoTest : public ::testing::Test {
protected:
    // Frames of 0.1 s (the clips' frame time) until `done` holds; the worker
    // decodes in real time, so this also waits a little between frames.
    // False after five seconds.
    template <class F> bool StepUntil(F done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            h.Step(1, 0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    platform::Harness h;
};

} // namespace kwo::test
