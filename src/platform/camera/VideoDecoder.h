// Reads the pictures of a video or picture file as RGBA, one after the
// other, with the time each is due (FFmpeg: libavformat, libavcodec,
// libswscale).
//
// A PNG or JPEG file is a video of one picture. The decoder belongs to
// one thread at a time; the file camera runs it on its worker. Pictures
// larger than kMaxSide on a side are refused instead of decoded.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/ffmpeg/Ffmpeg.h"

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
    // The next picture as the stream holds it, not yet RGBA, for a reader
    // that converts it elsewhere (ffmpeg::RgbaConverter) straight into its
    // own store, or never when the picture is skipped. The picture is the
    // caller's; false as for Next().
    [[nodiscard]] bool NextPicture(ffmpeg::Frame& picture);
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
    // The first picture of a PNG/JPEG (or video) file; none when there is none.
    [[nodiscard]] static std::optional<RgbaImage> DecodePicture(const std::string& path, std::string& error);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    bool Decode();

    std::unique_ptr<State> mState;
    double mFrameTime = 0;
    double mFrameDuration = 1.0 / 25;
    int64_t mFrameCount = 0;
};

} // namespace kwo::platform
