// What every user of the FFmpeg libraries here needs: owners that free the
// libraries' objects with the right call, error codes as text, silence on
// stderr, and the one conversion of decoded pictures to RGBA.
//
//   ffmpeg::Frame frame(av_frame_alloc());         // av_frame_free on scope exit
//   error = path + ": " + ffmpeg::ErrorText(rc);
//
// The header names the libraries' types without their headers, so a
// reader of a decoder's interface needs none of FFmpeg.
#pragma once

#include <memory>
#include <span>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace kwo::platform::ffmpeg {

struct Free {
    void operator()(AVCodecContext* p) const;
    void operator()(AVFrame* p) const;
    void operator()(AVPacket* p) const;
    void operator()(SwsContext* p) const;
};
// Freed with avcodec_free_context, av_frame_free, av_packet_free, sws_freeContext.
using CodecContext = std::unique_ptr<AVCodecContext, Free>;
using Frame = std::unique_ptr<AVFrame, Free>;
using Packet = std::unique_ptr<AVPacket, Free>;
using Scaler = std::unique_ptr<SwsContext, Free>;

// An input is closed (avformat_close_input), an output has its file closed
// and its context freed: the two are made and ended differently.
struct CloseInput {
    void operator()(AVFormatContext* p) const;
};
struct CloseOutput {
    void operator()(AVFormatContext* p) const;
};
using InputFormat = std::unique_ptr<AVFormatContext, CloseInput>;
using OutputFormat = std::unique_ptr<AVFormatContext, CloseOutput>;

// The library's text for an AVERROR code.
std::string ErrorText(int code);

// FFmpeg writes about every odd file and every encode to stderr; our own
// log line (or a tool's one error line) says what matters. Idempotent.
void Quiet();

// Turns decoded pictures into RGBA, straight into the caller's store where
// the row length lets it. One per thread that converts.
class RgbaConverter {
public:
    RgbaConverter();
    ~RgbaConverter();
    RgbaConverter(const RgbaConverter&) = delete;
    RgbaConverter& operator=(const RgbaConverter&) = delete;

    // Writes `picture` as width * height * 4 bytes of RGBA into `out`, rows
    // from the top or (bottomUp) from the bottom. False, with `out` left
    // undefined, when the sizes disagree or the format cannot be converted.
    [[nodiscard]] bool Convert(const AVFrame& picture, std::span<uint8_t> out, bool bottomUp);

private:
    Scaler mScaler;
    // For rows the vector code cannot be trusted to end exactly.
    Frame mPadded;
};

} // namespace kwo::platform::ffmpeg
