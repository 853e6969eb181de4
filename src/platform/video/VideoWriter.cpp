/*
 * Encodes RGBA pictures into a video file with FFmpeg. Create sets up container, encoder, output
 * file and colour converter in the order the libraries need and writes the header. Write converts
 * a picture to YUV, numbers it and sends it to the encoder, and Drain moves the finished packets
 * into the file. Finish sends the end signal, drains the rest and writes the trailer. State owns
 * the FFmpeg objects and releases them wherever Create gives up.
 */
#include "platform/video/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kwo::platform {

namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

struct VideoWriter::State {
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mCodec = nullptr;
    // Belongs to mFormat and is freed with it.
    AVStream* mStream = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mScaler = nullptr;
    // Counted in encoder ticks of one picture each: at 10 pictures per second, 10 stands for one
    // second.
    int64_t mNextPts = 0;
    bool mHeaderWrittenFlag = false;

    // Also runs on a half-built state from Create; the free functions used here accept null.
    ~State()
    {
        sws_freeContext(mScaler);
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mCodec);
        if (mFormat) {
            if (mFormat->pb)
                avio_closep(&mFormat->pb);
            avformat_free_context(mFormat);
        }
    }
};

VideoWriter::VideoWriter(std::unique_ptr<State> state)
    : mState(std::move(state))
{
}

VideoWriter::~VideoWriter()
{
    if (!mFinishedFlag)
        (void)Finish();
}

std::unique_ptr<VideoWriter> VideoWriter::Create(
    const std::string& path, int width, int height, int framesPerSecond, std::string& error)
{
    // The encoder's statistics on stderr say nothing the caller needs.
    av_log_set_level(AV_LOG_QUIET);
    // Clears the lowest bit: 321 becomes 320, and 1 becomes 0, which is refused below. The YUV
    // format used stores colour at half the width and height.
    width &= ~1;
    height &= ~1;
    if (width < 2 || height < 2 || framesPerSecond < 1) {
        error = path + ": no video of " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    auto s = std::make_unique<State>();
    int rc = avformat_alloc_output_context2(&s->mFormat, nullptr, nullptr, path.c_str());
    if (rc < 0 || !s->mFormat) {
        error = path + ": " + (rc < 0 ? AvError(rc) : "unknown container");
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        error = path + ": no video encoder";
        return nullptr;
    }
    s->mStream = avformat_new_stream(s->mFormat, nullptr);
    s->mCodec = avcodec_alloc_context3(codec);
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
    // Without B-frames the packets leave the encoder in display order.
    s->mCodec->max_b_frames = 0;
    // A quarter bit per pixel: 320x180 at 10 pictures per second gives 144000 bits per second. The
    // cast comes first so that the product is computed in 64 bits.
    s->mCodec->bit_rate = static_cast<int64_t>(width) * height * framesPerSecond / 4;
    // Such containers keep the encoder's headers in the file header. The encoder has to know this
    // before it is opened.
    if (s->mFormat->oformat->flags & AVFMT_GLOBALHEADER)
        s->mCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (std::string(codec->name) == "libx264") {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "20", 0);
    }
    rc = avcodec_open2(s->mCodec, codec, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        error = path + ": " + AvError(rc);
        return nullptr;
    }
    // Copied after opening, because the encoder fills in its header data there.
    if (avcodec_parameters_from_context(s->mStream->codecpar, s->mCodec) < 0) {
        error = path + ": encoder parameters";
        return nullptr;
    }
    // This is a request; writing the header may choose another time base, which is why Drain
    // converts the packet times.
    s->mStream->time_base = s->mCodec->time_base;
    s->mStream->avg_frame_rate = s->mCodec->framerate;
    if (!(s->mFormat->oformat->flags & AVFMT_NOFILE)) {
        rc = avio_open(&s->mFormat->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            error = path + ": " + AvError(rc);
            return nullptr;
        }
    }
    rc = avformat_write_header(s->mFormat, nullptr);
    if (rc < 0) {
        error = path + ": " + AvError(rc);
        return nullptr;
    }
    s->mHeaderWrittenFlag = true;
    s->mFrame = av_frame_alloc();
    s->mPacket = av_packet_alloc();
    if (!s->mFrame || !s->mPacket) {
        error = path + ": out of memory";
        return nullptr;
    }
    // The buffer is allocated from these three values, so they come first.
    s->mFrame->format = AV_PIX_FMT_YUV420P;
    s->mFrame->width = width;
    s->mFrame->height = height;
    if (av_frame_get_buffer(s->mFrame, 0) < 0) {
        error = path + ": out of memory";
        return nullptr;
    }
    // Both sizes are equal: only the colour format changes.
    s->mScaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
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
    // A larger picture is accepted and its upper-left part used: a writer asked for 321x181 works
    // at 320x180 and leaves out the last column and row.
    if (mFinishedFlag || picture.mWidth < s.mCodec->width || picture.mHeight < s.mCodec->height
        || picture.mPixels.size() != static_cast<size_t>(picture.mWidth) * picture.mHeight * 4)
        return false;
    // The encoder may still hold the previous picture's buffer; this provides a fresh one instead
    // of overwriting it.
    if (av_frame_make_writable(s.mFrame) < 0)
        return false;
    const uint8_t* src[1] = {picture.mPixels.data()};
    const int stride[1] = {picture.mWidth * 4};
    sws_scale(s.mScaler, src, stride, 0, s.mCodec->height, s.mFrame->data, s.mFrame->linesize);
    s.mFrame->pts = s.mNextPts++;
    if (avcodec_send_frame(s.mCodec, s.mFrame) < 0)
        return false;
    return Drain(false);
}

bool VideoWriter::Drain(bool flush)
{
    State& s = *mState;
    for (;;) {
        const int rc = avcodec_receive_packet(s.mCodec, s.mPacket);
        // While writing, this just means that the encoder wants more input. During a flush none
        // will come, so it counts as a failure.
        if (rc == AVERROR(EAGAIN))
            return !flush;
        if (rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // From encoder ticks to stream ticks: with bases of 1/10 and 1/10240, time 3 becomes 3072.
        av_packet_rescale_ts(s.mPacket, s.mCodec->time_base, s.mStream->time_base);
        s.mPacket->stream_index = s.mStream->index;
        const int written = av_interleaved_write_frame(s.mFormat, s.mPacket);
        av_packet_unref(s.mPacket);
        if (written < 0)
            return false;
    }
}

bool VideoWriter::Finish()
{
    if (mFinishedFlag)
        return true;
    // Set before the work, so a failed finish is not repeated by the destructor and later writes
    // are refused. A second call returns true whatever the first one gave.
    mFinishedFlag = true;
    State& s = *mState;
    // A null picture tells the encoder that no more input follows.
    bool ok = avcodec_send_frame(s.mCodec, nullptr) >= 0 && Drain(true);
    // The call stands before ok, so the trailer is attempted even after a failed flush; the close
    // below works the same way.
    if (s.mHeaderWrittenFlag)
        ok = av_write_trailer(s.mFormat) >= 0 && ok;
    // Closing also clears the pointer, which keeps the state's destructor from closing the file
    // twice.
    if (s.mFormat->pb)
        ok = avio_closep(&s.mFormat->pb) >= 0 && ok;
    return ok;
}

} // namespace kwo::platform
