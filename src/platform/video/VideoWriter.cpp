/*
 * Encodes RGBA pictures into a video file of fixed size through FFmpeg. Create sets up container,
 * encoder, file, header and scaler in that order; Write converts a picture, gives it the next
 * timestamp and sends it to the encoder; Drain moves finished packets into the container. Finish
 * flushes the encoder, writes the trailer and closes the file, and after it Write refuses
 * pictures.
 */
#include "platform/video/VideoWriter.h"

#include "platform/ffmpeg/Ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kwo::platform {

struct VideoWriter::State {
    ffmpeg::OutputFormat mFormat;
    ffmpeg::CodecContext mCodec;
    AVStream* mStream = nullptr;
    ffmpeg::Frame mFrame;
    ffmpeg::Packet mPacket;
    ffmpeg::Scaler mScaler;
    // Counts pictures in units of one frame: at 30 a second, 45 stands for 1.5 s.
    int64_t mNextPts = 0;
    bool mHeaderWrittenFlag = false;
};

VideoWriter::VideoWriter(std::unique_ptr<State> state)
    : mState(std::move(state))
{
}

// Closes the file if the caller did not, but then a failure goes unreported.
VideoWriter::~VideoWriter()
{
    if (!mFinishedFlag)
        (void)Finish();
}

std::unique_ptr<VideoWriter> VideoWriter::Create(
    const std::string& path, int width, int height, int framesPerSecond, std::string& error)
{
    ffmpeg::Quiet();
    // The chroma planes have half the width and height, so odd sizes are rounded down: 641 becomes
    // 640, while 1 becomes 0 and is refused below.
    width &= ~1;
    height &= ~1;
    if (width < 2 || height < 2 || framesPerSecond < 1) {
        error = path + ": no video of " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    auto s = std::make_unique<State>();
    AVFormatContext* format = nullptr;
    int rc = avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str());
    s->mFormat.reset(format);
    if (rc < 0 || !s->mFormat) {
        error = path + ": " + (rc < 0 ? ffmpeg::ErrorText(rc) : "unknown container");
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        error = path + ": no video encoder";
        return nullptr;
    }
    s->mStream = avformat_new_stream(s->mFormat.get(), nullptr);
    s->mCodec.reset(avcodec_alloc_context3(codec));
    if (!s->mStream || !s->mCodec) {
        error = path + ": out of memory";
        return nullptr;
    }
    s->mCodec->width = width;
    s->mCodec->height = height;
    s->mCodec->time_base = AVRational{1, framesPerSecond};
    s->mCodec->framerate = AVRational{framesPerSecond, 1};
    s->mCodec->pix_fmt = AV_PIX_FMT_YUV420P;
    s->mCodec->gop_size = framesPerSecond;
    s->mCodec->max_b_frames = 0;
    // A quarter bit per pixel: 1280x720 at 30 a second gives 6912000. The cast keeps the product
    // in 64 bits. With libx264 the crf option below takes precedence.
    s->mCodec->bit_rate = static_cast<int64_t>(width) * height * framesPerSecond / 4;
    // Such containers keep the codec headers in the file header; the flag has to be set before the
    // encoder is opened.
    if (s->mFormat->oformat->flags & AVFMT_GLOBALHEADER)
        s->mCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (std::string(codec->name) == "libx264") {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "20", 0);
    }
    rc = avcodec_open2(s->mCodec.get(), codec, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = path + ": " + ffmpeg::ErrorText(rc);
        return nullptr;
    }
    if (avcodec_parameters_from_context(s->mStream->codecpar, s->mCodec.get()) < 0) {
        error = path + ": encoder parameters";
        return nullptr;
    }
    // Only a wish: avformat_write_header may choose another time base, which is why Drain
    // rescales.
    s->mStream->time_base = s->mCodec->time_base;
    s->mStream->avg_frame_rate = s->mCodec->framerate;
    if (!(s->mFormat->oformat->flags & AVFMT_NOFILE)) {
        rc = avio_open(&s->mFormat->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            error = path + ": " + ffmpeg::ErrorText(rc);
            return nullptr;
        }
    }
    rc = avformat_write_header(s->mFormat.get(), nullptr);
    if (rc < 0) {
        error = path + ": " + ffmpeg::ErrorText(rc);
        return nullptr;
    }
    s->mHeaderWrittenFlag = true;
    s->mFrame.reset(av_frame_alloc());
    s->mPacket.reset(av_packet_alloc());
    if (!s->mFrame || !s->mPacket) {
        error = path + ": out of memory";
        return nullptr;
    }
    s->mFrame->format = AV_PIX_FMT_YUV420P;
    s->mFrame->width = width;
    s->mFrame->height = height;
    if (av_frame_get_buffer(s->mFrame.get(), 0) < 0) {
        error = path + ": out of memory";
        return nullptr;
    }
    s->mScaler.reset(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
        SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!s->mScaler) {
        error = path + ": no colour conversion";
        return nullptr;
    }
    std::unique_ptr<VideoWriter> writer(new VideoWriter(std::move(s)));
    writer->mEncoder = codec->name;
    return writer;
}

bool VideoWriter::Write(const RgbaImage& picture)
{
    State& s = *mState;
    // A larger picture is accepted and cut to its upper left part, since its rows are stepped by
    // its own width.
    if (mFinishedFlag || picture.mWidth < s.mCodec->width || picture.mHeight < s.mCodec->height
        || picture.mPixels.size() != static_cast<size_t>(picture.mWidth) * picture.mHeight * 4)
        return false;
    AVFrame* frame = s.mFrame.get();
    // The encoder may still hold the buffer of the previous picture, in which case this gives the
    // frame a new one.
    if (av_frame_make_writable(frame) < 0)
        return false;
    const uint8_t* src[1] = {picture.mPixels.data()};
    const int stride[1] = {picture.mWidth * 4};
    sws_scale(s.mScaler.get(), src, stride, 0, s.mCodec->height, frame->data, frame->linesize);
    frame->pts = s.mNextPts++;
    if (avcodec_send_frame(s.mCodec.get(), frame) < 0)
        return false;
    return Drain(false);
}

bool VideoWriter::Drain(bool flush)
{
    State& s = *mState;
    for (;;) {
        AVPacket* packet = s.mPacket.get();
        const int rc = avcodec_receive_packet(s.mCodec.get(), packet);
        // The encoder wants more input: normal after a picture, a failure once flushing has begun.
        if (rc == AVERROR(EAGAIN))
            return !flush;
        if (rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // At 30 a second, a stream time base of 1/15360 turns timestamp 1 into 512.
        av_packet_rescale_ts(packet, s.mCodec->time_base, s.mStream->time_base);
        packet->stream_index = s.mStream->index;
        const int written = av_interleaved_write_frame(s.mFormat.get(), packet);
        av_packet_unref(packet);
        if (written < 0)
            return false;
    }
}

bool VideoWriter::Finish()
{
    if (mFinishedFlag)
        return true;
    // Set first, so that neither a second call nor the destructor repeats the work, even if a step
    // below fails.
    mFinishedFlag = true;
    State& s = *mState;
    bool ok = avcodec_send_frame(s.mCodec.get(), nullptr) >= 0 && Drain(true);
    // The trailer call stands left of ok so that it runs even when the flush failed; the same goes
    // for closing.
    if (s.mHeaderWrittenFlag)
        ok = av_write_trailer(s.mFormat.get()) >= 0 && ok;
    if (s.mFormat->pb)
        ok = avio_closep(&s.mFormat->pb) >= 0 && ok;
    return ok;
}

} // namespace kwo::platform
