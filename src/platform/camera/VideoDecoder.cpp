/*
 * Open builds the whole demuxer and decoder chain in a State and hands it over only when every
 * part exists, so the other methods use it without null checks. Next is a pull loop: it asks the
 * codec for a finished picture, feeds it packets until one comes out, and lets Convert turn that
 * into RGBA in the caller's image. The end of input is remembered in mDrainingFlag, which Rewind
 * clears together with the codec's buffers so that reading can start again.
 */
#include "platform/camera/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <mutex>

namespace kwo::platform {

namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void QuietLibraries()
{
    // FFmpeg writes about every odd file to stderr; our own log line (or
    // the tool's one error line) says what matters.
    static std::once_flag once;
    // The log level is global to the process, so this silences FFmpeg for every user of it, not
    // just for this decoder.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace

struct VideoDecoder::State {
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    // swscale's vector code writes past the end of short rows, so it
    // draws into FFmpeg's own padded buffer, which is then copied out.
    AVFrame* mRgba = nullptr;
    SwsContext* mScaler = nullptr;
    int mStream = -1;
    double mTimeBase = 0;
    // Set once the end-of-stream marker has gone to the codec.
    bool mDrainingFlag = false;

    // Each of these calls accepts null, so an early return from Open releases just what had been
    // made by then.
    ~State()
    {
        sws_freeContext(mScaler);
        av_frame_free(&mFrame);
        av_frame_free(&mRgba);
        av_packet_free(&mPacket);
        avcodec_free_context(&mCodec);
        avformat_close_input(&mFormat);
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state)
    : mState(std::move(state))
{
}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error)
{
    QuietLibraries();
    auto state = std::make_unique<State>();
    int rc = avformat_open_input(&state->mFormat, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = path + ": " + AvError(rc);
        return nullptr;
    }
    rc = avformat_find_stream_info(state->mFormat, nullptr);
    if (rc < 0) {
        error = path + ": " + AvError(rc);
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    // The result is negative both when there is no video stream and when no decoder exists for the
    // one found.
    state->mStream = av_find_best_stream(state->mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (state->mStream < 0 || codec == nullptr) {
        error = path + ": no picture or video stream";
        return nullptr;
    }
    AVStream* stream = state->mFormat->streams[state->mStream];
    state->mCodec = avcodec_alloc_context3(codec);
    if (state->mCodec == nullptr || avcodec_parameters_to_context(state->mCodec, stream->codecpar) < 0) {
        error = path + ": decoder cannot be set up";
        return nullptr;
    }
    rc = avcodec_open2(state->mCodec, codec, nullptr);
    if (rc < 0) {
        error = path + ": " + AvError(rc);
        return nullptr;
    }
    const int w = state->mCodec->width;
    const int h = state->mCodec->height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error = path + ": picture size " + std::to_string(w) + "x" + std::to_string(h) + " refused";
        return nullptr;
    }
    state->mPacket = av_packet_alloc();
    state->mFrame = av_frame_alloc();
    state->mRgba = av_frame_alloc();
    if (state->mPacket == nullptr || state->mFrame == nullptr || state->mRgba == nullptr) {
        error = path + ": out of memory";
        return nullptr;
    }
    state->mTimeBase = av_q2d(stream->time_base);
    // `state` is null from here on; `stream` stays valid because the format context that owns it
    // now lives in the decoder.
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder(std::move(state)));
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        // A rate of 30000/1001 gives 0.0334 s and is taken; 90000/1 gives 0.00001 s and leaves the
        // default of 1/25 s in place.
        const double duration = av_q2d(av_inv_q(rate));
        // Picture files report absurd rates (90000 per second); a sane
        // camera never runs beyond 120 frames per second.
        if (duration >= 1.0 / 120 && duration <= 10) {
            decoder->mFrameDuration = duration;
        }
    }
    if (stream->nb_frames > 0) {
        decoder->mFrameCount = stream->nb_frames;
    } else {
        // Stream lengths count in the stream's own time base, container lengths in AV_TIME_BASE
        // units. Adding 0.5 rounds to the nearest picture: 2.5 s at 1001/30000 s each is 74.9, so
        // 75. With no length at all the sum is 0.5, which truncates to 0.
        double seconds = 0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            seconds = stream->duration * av_q2d(stream->time_base);
        } else if (decoder->mState->mFormat->duration > 0) {
            seconds = static_cast<double>(decoder->mState->mFormat->duration) / AV_TIME_BASE;
        }
        decoder->mFrameCount = static_cast<int64_t>(seconds / decoder->mFrameDuration + 0.5);
    }
    return decoder;
}

bool VideoDecoder::Next(RgbaImage& frame)
{
    State& s = *mState;
    for (;;) {
        // Output is asked for before input because one packet may yield no picture or several.
        const int got = avcodec_receive_frame(s.mCodec, s.mFrame);
        if (got == 0) {
            const int64_t pts = s.mFrame->best_effort_timestamp;
            // With a time base of 1/90000 a timestamp of 180000 means 2 s. A picture without a
            // timestamp is placed one mFrameDuration after the previous one.
            mFrameTime = pts == AV_NOPTS_VALUE ? mFrameTime + mFrameDuration : pts * s.mTimeBase;
            const bool ok = Convert(frame);
            av_frame_unref(s.mFrame);
            return ok;
        }
        if (got == AVERROR_EOF) {
            return false;
        }
        if (got != AVERROR(EAGAIN)) {
            return false;
        }
        // A codec that still wants input after the end marker would otherwise keep this loop
        // spinning on failing reads.
        if (s.mDrainingFlag) {
            return false;
        }
        // The decoder wants more input: feed the next packet of our stream,
        // or the end-of-stream marker so it gives out what it holds.
        const int read = av_read_frame(s.mFormat, s.mPacket);
        // A read error is treated like the end of the file: pictures the codec still holds come
        // out before Next returns false.
        if (read < 0) {
            s.mDrainingFlag = true;
            avcodec_send_packet(s.mCodec, nullptr);
            continue;
        }
        if (s.mPacket->stream_index == s.mStream) {
            const int sent = avcodec_send_packet(s.mCodec, s.mPacket);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(s.mPacket);
                return false;
            }
        }
        // The codec keeps its own reference to what it was sent, so the packet is released here
        // whether or not it belonged to our stream.
        av_packet_unref(s.mPacket);
    }
}

// Works on the picture Next has just left in State::mFrame. Every failure returns before `frame`
// is touched, so the caller's image is then unchanged.
bool VideoDecoder::Convert(RgbaImage& frame)
{
    State& s = *mState;
    const AVFrame* src = s.mFrame;
    // Checked again for each picture, since the size can change in mid-stream after Open has
    // accepted the first one.
    if (src->width < 1 || src->height < 1 || src->width > kMaxSide || src->height > kMaxSide) {
        return false;
    }
    // The scaler is reused while size and format stay the same and replaced when they change. Both
    // sizes are equal, so only the pixel format is converted.
    s.mScaler
        = sws_getCachedContext(s.mScaler, src->width, src->height, static_cast<AVPixelFormat>(src->format),
            src->width, src->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (s.mScaler == nullptr) {
        return false;
    }
    AVFrame* rgba = s.mRgba;
    if (rgba->width != src->width || rgba->height != src->height) {
        av_frame_unref(rgba);
        rgba->format = AV_PIX_FMT_RGBA;
        rgba->width = src->width;
        rgba->height = src->height;
        if (av_frame_get_buffer(rgba, 0) < 0) {
            // A zero size makes the next call allocate again instead of drawing into a buffer that
            // does not exist.
            rgba->width = rgba->height = 0;
            return false;
        }
    }
    if (sws_scale(s.mScaler, src->data, src->linesize, 0, src->height, rgba->data, rgba->linesize)
        != src->height) {
        return false;
    }
    // A buffer handed on by moving keeps its size fields but not its pixels.
    if (frame.mWidth != src->width || frame.mHeight != src->height
        || frame.mPixels.size() != static_cast<size_t>(src->width) * static_cast<size_t>(src->height) * 4) {
        frame = RgbaImage(src->width, src->height);
    }
    const size_t rowBytes = static_cast<size_t>(frame.mWidth) * 4;
    // Copied row by row because linesize may include padding beyond rowBytes. Bottom-up, row 0 of
    // a picture 4 high lands in row 3.
    for (int y = 0; y < frame.mHeight; ++y) {
        std::memcpy(frame.Row(mBottomUpFlag ? frame.mHeight - 1 - y : y),
            rgba->data[0] + static_cast<ptrdiff_t>(y) * rgba->linesize[0], rowBytes);
    }
    return true;
}

bool VideoDecoder::Rewind()
{
    State& s = *mState;
    // If the stream itself cannot seek to 0, the second call tries the file as a whole, accepting
    // any position at or before 0.
    if (av_seek_frame(s.mFormat, s.mStream, 0, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(s.mFormat, -1, INT64_MIN, 0, 0, 0) < 0) {
        return false;
    }
    // Without the flush a drained codec would go on reporting the end, and pictures from before
    // the seek could still come out.
    avcodec_flush_buffers(s.mCodec);
    s.mDrainingFlag = false;
    mFrameTime = 0;
    return true;
}

std::optional<RgbaImage> VideoDecoder::DecodePicture(const std::string& path, std::string& error)
{
    auto decoder = Open(path, error);
    if (!decoder) {
        return std::nullopt;
    }
    RgbaImage picture;
    if (!decoder->Next(picture)) {
        error = path + ": no picture could be decoded";
        return std::nullopt;
    }
    return picture;
}

} // namespace kwo::platform
