/*
 * Opens a picture or video file with FFmpeg and gives out its decoded frames one at a time. Open()
 * sets up demuxer, codec, packet and frame before it creates the decoder, so a failure ends in
 * null with a text in `error`. Next() and NextPicture() both pull through Decode(), which leaves
 * one picture in the shared frame; the first converts it to RGBA, the second moves it out
 * unconverted. They advance the same position, so mixing them splits the frames between them,
 * until Rewind() goes back to the start.
 */
#include "platform/camera/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kwo::platform {

struct VideoDecoder::State {
    ffmpeg::InputFormat mFormat;
    ffmpeg::CodecContext mCodec;
    ffmpeg::Packet mPacket;
    // The picture last decoded, until Next() converts it or NextPicture()
    // hands it on.
    ffmpeg::Frame mFrame;
    ffmpeg::RgbaConverter mConverter;
    int mStream = -1;
    // Seconds per timestamp tick of the chosen stream.
    double mTimeBase = 0;
    // Set once the end-of-stream marker went to the codec; Decode() then reads no more packets
    // until Rewind() clears it.
    bool mDrainingFlag = false;
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state)
    : mState(std::move(state))
{
}
// Defined here because the unique_ptr can only delete State where its definition is complete.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error)
{
    ffmpeg::Quiet();
    auto state = std::make_unique<State>();
    AVFormatContext* opened = nullptr;
    // A failed open frees the context itself and leaves the pointer null.
    int rc = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    // Ownership is taken before the result is checked, so each later return closes the file.
    state->mFormat.reset(opened);
    if (rc < 0) {
        error = path + ": " + ffmpeg::ErrorText(rc);
        return nullptr;
    }
    rc = avformat_find_stream_info(state->mFormat.get(), nullptr);
    if (rc < 0) {
        error = path + ": " + ffmpeg::ErrorText(rc);
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    state->mStream = av_find_best_stream(state->mFormat.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (state->mStream < 0 || codec == nullptr) {
        error = path + ": no picture or video stream";
        return nullptr;
    }
    AVStream* stream = state->mFormat->streams[state->mStream];
    state->mCodec.reset(avcodec_alloc_context3(codec));
    if (!state->mCodec || avcodec_parameters_to_context(state->mCodec.get(), stream->codecpar) < 0) {
        error = path + ": decoder cannot be set up";
        return nullptr;
    }
    rc = avcodec_open2(state->mCodec.get(), codec, nullptr);
    if (rc < 0) {
        error = path + ": " + ffmpeg::ErrorText(rc);
        return nullptr;
    }
    const int w = state->mCodec->width;
    const int h = state->mCodec->height;
    // Checked before any picture is decoded; Decode() checks every frame again, since a stream can
    // change size midway.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error = path + ": picture size " + std::to_string(w) + "x" + std::to_string(h) + " refused";
        return nullptr;
    }
    state->mPacket.reset(av_packet_alloc());
    state->mFrame.reset(av_frame_alloc());
    if (!state->mPacket || !state->mFrame) {
        error = path + ": out of memory";
        return nullptr;
    }
    state->mTimeBase = av_q2d(stream->time_base);
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder(std::move(state)));
    // The average rate is preferred; a zero numerator means it is unknown.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        // A rate of 25/1 inverts to 0.04 s per frame. A duration outside the limits leaves
        // mFrameDuration at its initial value.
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
        // Without a stored count it is estimated, so mFrameDuration must be settled first: 10 s at
        // 0.04 s gives 250. The stream's own duration goes before the container's, which counts in
        // AV_TIME_BASE units.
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

// Asks the codec for a picture first and feeds it only on EAGAIN, because one packet may yield no
// picture yet or several. False covers the end of the stream, a decoding error and a refused size
// alike.
bool VideoDecoder::Decode()
{
    State& s = *mState;
    AVCodecContext* codec = s.mCodec.get();
    AVFrame* frame = s.mFrame.get();
    for (;;) {
        const int got = avcodec_receive_frame(codec, frame);
        if (got == 0) {
            if (frame->width < 1 || frame->height < 1 || frame->width > kMaxSide
                || frame->height > kMaxSide) {
                av_frame_unref(frame);
                return false;
            }
            // With a time base of 1/90000, timestamp 180000 becomes 2.0 s; a frame without a
            // timestamp follows the previous one by one frame duration.
            const int64_t pts = frame->best_effort_timestamp;
            mFrameTime = pts == AV_NOPTS_VALUE ? mFrameTime + mFrameDuration : pts * s.mTimeBase;
            return true;
        }
        if (got != AVERROR(EAGAIN) || s.mDrainingFlag)
            return false;
        // The decoder wants more input: feed the next packet of our stream,
        // or the end-of-stream marker so it gives out what it holds.
        AVPacket* packet = s.mPacket.get();
        if (av_read_frame(s.mFormat.get(), packet) < 0) {
            s.mDrainingFlag = true;
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are read and dropped.
        if (packet->stream_index == s.mStream) {
            const int sent = avcodec_send_packet(codec, packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet);
                return false;
            }
        }
        av_packet_unref(packet);
    }
}

bool VideoDecoder::Next(RgbaImage& frame)
{
    if (!Decode())
        return false;
    const AVFrame& picture = *mState->mFrame;
    // A buffer handed on by moving keeps its size fields but not its pixels.
    if (frame.mWidth != picture.width || frame.mHeight != picture.height
        || frame.mPixels.size()
            != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
        frame = RgbaImage(picture.width, picture.height);
    const bool ok = mState->mConverter.Convert(picture, frame.mPixels, false);
    av_frame_unref(mState->mFrame.get());
    return ok;
}

bool VideoDecoder::NextPicture(ffmpeg::Frame& picture)
{
    if (!Decode())
        return false;
    if (!picture)
        picture.reset(av_frame_alloc());
    if (!picture) {
        av_frame_unref(mState->mFrame.get());
        return false;
    }
    // av_frame_move_ref overwrites its target without releasing it, so the caller's previous
    // picture must be let go first.
    av_frame_unref(picture.get());
    av_frame_move_ref(picture.get(), mState->mFrame.get());
    return true;
}

bool VideoDecoder::Rewind()
{
    State& s = *mState;
    // Seeks to the keyframe at or before timestamp 0 of our stream, else lets the demuxer pick any
    // position up to 0 across the file.
    if (av_seek_frame(s.mFormat.get(), s.mStream, 0, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(s.mFormat.get(), -1, INT64_MIN, 0, 0, 0) < 0) {
        return false;
    }
    // Flushing drops pictures from before the seek and lets a drained codec accept packets again.
    avcodec_flush_buffers(s.mCodec.get());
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
