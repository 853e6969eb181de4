// Reads the pictures of a video or picture file as RGBA, one after the
// other, with the time each is due (FFmpeg: libavformat, libavcodec,
// libswscale).
//
// A PNG or JPEG file is a video of one picture. The decoder belongs to
// one thread at a time; the file camera runs it on its worker. Pictures
// larger than kMaxSide on a side are refused instead of decoded.
#pragma once

#include "platform/base/RgbaImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kwo::platform {

class VideoDecoder {
public:
    static constexpr int kMaxSide = 8192;

    // None (with `error` set to one line) when the file cannot be opened
    // or holds no picture stream the libraries can decode.
    [[nodiscard]] static std::unique_ptr<VideoDecoder> Open(const std::string& path, std::string& error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Decodes the next picture into `frame`; false at the end of the file
    // or on a damaged picture that ends the stream.
    [[nodiscard]] bool Next(RgbaImage& frame);
    // The time the last picture from Next() is due, in seconds from the
    // start of the stream.
    double FrameTime() const { return mFrameTime; }
    // Seconds one picture stands when the stream gives no times of its own.
    double FrameDuration() const { return mFrameDuration; }
    // Pictures the file says it holds (its count, else its length at its
    // rate); 0 when it tells neither.
    int64_t FrameCount() const { return mFrameCount; }
    // Back to the first picture; false when the stream cannot seek.
    [[nodiscard]] bool Rewind();
    // Pictures from Next() then hold their rows from the bottom, as a
    // texture does, so they can become one without a second copy.
    void SetRowsBottomUp(bool bottomUp) { mBottomUpFlag = bottomUp; }

    // The first picture of a PNG/JPEG (or video) file; none when there is none.
    [[nodiscard]] static std::optional<RgbaImage> DecodePicture(const std::string& path, std::string& error);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    bool Convert(RgbaImage& frame);

    std::unique_ptr<State> mState;
    double mFrameTime = 0;
    double mFrameDuration = 1.0 / 25;
    int64_t mFrameCount = 0;
    bool mBottomUpFlag = false;
};

} // namespace kwo::platform
