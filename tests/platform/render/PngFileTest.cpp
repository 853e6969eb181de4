/*
 * Writes pictures as PNG files and reads them back through the video decoder's picture path, so
 * writer and reader check each other, then tries input that the writer must refuse.
 */
#include "platform/render/PngFile.h"
#include "platform/camera/VideoDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace kwo::platform {
namespace {

TEST(PngFile, WrittenPixelsReadBackExactlyInTheirChannels)
{
    // Red, green and blue differ in every pixel, so a swapped channel or a
    // wrong row stride cannot read back equal.
    RgbaImage picture(37, 23);
    for (int y = 0; y < picture.mHeight; ++y) {
        for (int x = 0; x < picture.mWidth; ++x) {
            uint8_t* p = picture.Row(y) + x * 4;
            // No channel wraps in this size: red ends at 36 * 7 = 252, green at 22 * 11 = 242, and
            // blue falls no lower than 200 - 36 - 22 = 142.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 11);
            p[2] = static_cast<uint8_t>(200 - x - y);
            p[3] = 255;
        }
    }
    // The process id keeps test runs at the same time from sharing a file.
    const auto path
        = std::filesystem::temp_directory_path() / ("kwo-png-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(WritePngFile(path.string(), picture));
    std::string error;
    const auto read = VideoDecoder::DecodePicture(path.string(), error);
    // Removed before the assertion, so a failed read leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->mWidth, picture.mWidth);
    EXPECT_EQ(read->mHeight, picture.mHeight);
    EXPECT_EQ(read->mPixels, picture.mPixels);
}

TEST(PngFile, RefusesEmptyPicturesAndUnwritablePaths)
{
    EXPECT_FALSE(
        WritePngFile((std::filesystem::temp_directory_path() / "kwo-empty.png").string(), RgbaImage()));
    RgbaImage shortPixels(4, 4);
    // The size still says 4 x 4, which needs 64 bytes at four a pixel.
    shortPixels.mPixels.resize(10);
    EXPECT_FALSE(
        WritePngFile((std::filesystem::temp_directory_path() / "kwo-short.png").string(), shortPixels));
    EXPECT_FALSE(WritePngFile("/nonexistent-folder/x.png", RgbaImage(4, 4)));
}

} // namespace
} // namespace kwo::platform
