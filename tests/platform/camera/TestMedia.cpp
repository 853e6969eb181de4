/*
 * Encodes RgbaImage pictures into still or video files with FFmpeg. Both paths convert each
 * picture with ToFrame and then send it to an encoder: a still's single packet is written to disk
 * as it is, while video packets pass through Drain into a container. Failed encoding steps are
 * reported as false.
 */
#include "platform/camera/TestMedia.h"

#include "platform/ffmpeg/Ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <fstream>

namespace kwo::platform::test {

namespace {

// An encoder frame in `format` holding `picture`, converted by swscale.
ffmpeg::Frame ToFrame(const RgbaImage& picture, AVPixelFormat format)
{
    // swscale warns about the full-range JPEG format on every picture.
    av_log_set_level(AV_LOG_ERROR);
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    ffmpeg::Frame frame(av_frame_alloc());
    frame->format = format;
    frame->width = picture.mWidth;
    frame->height = picture.mHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    const ffmpeg::Scaler sws(sws_getContext(picture.mWidth, picture.mHeight, AV_PIX_FMT_RGBA, picture.mWidth,
        picture.mHeight, format, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // RGBA is one packed plane of 4 bytes a pixel without row padding, so a picture 640 wide has a
    // stride of 2560. The target rows may be padded, hence the frame's own linesize.
    const uint8_t* src[4] = {picture.mPixels.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {picture.mWidth * 4, 0, 0, 0};
    sws_scale(sws.get(), src, srcStride, 0, picture.mHeight, frame->data, frame->linesize);
    return frame;
}

// One PNG or MJPEG packet is already a complete image file, so no container is needed.
bool WriteStill(
    const std::filesystem::path& path, const RgbaImage& picture, AVCodecID id, AVPixelFormat format)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr) {
        return false;
    }
    ffmpeg::CodecContext ctx(avcodec_alloc_context3(codec));
    ctx->width = picture.mWidth;
    ctx->height = picture.mHeight;
    ctx->pix_fmt = format;
    ctx->time_base = {1, 25};
    // A fixed quantiser instead of a bit rate; global_quality is in lambda units, hence the
    // factor. A low value such as 2 keeps the loss small.
    if (id == AV_CODEC_ID_MJPEG) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 2;
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) {
        return false;
    }
    ffmpeg::Frame frame = ToFrame(picture, format);
    ffmpeg::Packet packet(av_packet_alloc());
    // The null frame tells the encoder that no more input follows, so it gives out the packet even
    // if it would otherwise wait for more.
    if (!frame || avcodec_send_frame(ctx.get(), frame.get()) < 0 || avcodec_send_frame(ctx.get(), nullptr) < 0
        || avcodec_receive_packet(ctx.get(), packet.get()) < 0) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(packet->data), packet->size);
    return static_cast<bool>(out);
}

// Writes out every packet the encoder has ready. EAGAIN means it wants another frame and EOF that
// flushing is done; both are success.
bool Drain(AVCodecContext* ctx, AVFormatContext* oc, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int rc = avcodec_receive_packet(ctx, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            return false;
        }
        // Encoder times count in 1/fps, but the container may use a finer unit. At 25 fps with a
        // stream unit of 1/12800, time 3 becomes 1536.
        av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the next round
        // can reuse it.
        if (av_interleaved_write_frame(oc, packet) < 0) {
            return false;
        }
    }
}

} // namespace

RgbaImage Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    RgbaImage image(width, height);
    for (size_t i = 0; i < image.mPixels.size(); i += 4) {
        image.mPixels[i] = r;
        image.mPixels[i + 1] = g;
        image.mPixels[i + 2] = b;
        image.mPixels[i + 3] = 255;
    }
    return image;
}

bool WritePng(const std::filesystem::path& path, const RgbaImage& picture)
{
    return WriteStill(path, picture, AV_CODEC_ID_PNG, AV_PIX_FMT_RGBA);
}

bool WriteJpeg(const std::filesystem::path& path, const RgbaImage& picture)
{
    // This format stores colour at half the resolution in both directions, so sharp colour edges
    // blur even before compression.
    return WriteStill(path, picture, AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P);
}

bool WriteVideo(const std::filesystem::path& path, const std::vector<RgbaImage>& frames, int fps)
{
    if (frames.empty()) {
        return false;
    }
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, nullptr, path.c_str()) < 0) {
        return false;
    }
    const ffmpeg::OutputFormat own(oc);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(oc, nullptr);
    if (codec == nullptr || stream == nullptr) {
        return false;
    }
    ffmpeg::CodecContext ctx(avcodec_alloc_context3(codec));
    // The first picture fixes the video's size; the others must match it.
    ctx->width = frames[0].mWidth;
    ctx->height = frames[0].mHeight;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = {1, fps};
    ctx->framerate = {fps, 1};
    ctx->gop_size = 4;
    ctx->bit_rate = 2'000'000;
    // Containers such as MP4 keep the codec headers once for the whole file; the encoder must know
    // this before it is opened.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) {
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0
        || avcodec_parameters_from_context(stream->codecpar, ctx.get()) < 0) {
        return false;
    }
    // Only a wish: avformat_write_header may choose another unit, which is why Drain converts.
    stream->time_base = ctx->time_base;
    if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(oc, nullptr) < 0) {
        return false;
    }
    ffmpeg::Packet packet(av_packet_alloc());
    for (size_t i = 0; i < frames.size(); ++i) {
        ffmpeg::Frame frame = ToFrame(frames[i], AV_PIX_FMT_YUV420P);
        // The index is the time in 1/fps units: frame 50 at 25 fps shows at 2 seconds.
        frame->pts = static_cast<int64_t>(i);
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0 || !Drain(ctx.get(), oc, stream, packet.get())) {
            return false;
        }
    }
    // Flushes frames the encoder still holds; this must come before the trailer, which ends the
    // file.
    if (avcodec_send_frame(ctx.get(), nullptr) < 0 || !Drain(ctx.get(), oc, stream, packet.get())) {
        return false;
    }
    return av_write_trailer(oc) == 0;
}

} // namespace kwo::platform::test
