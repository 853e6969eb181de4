/*
 * Frees FFmpeg objects through smart-pointer deleters, turns error codes into text, silences the
 * library's log and converts decoded pictures to tightly packed RGBA. A conversion checks the
 * sizes, gets a scaler, then writes into the caller's bytes directly or by way of a padded frame.
 * Scaler and frame are kept for the next call, so two threads must not share a converter.
 */
#include "platform/ffmpeg/Ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <mutex>

namespace kwo::platform::ffmpeg {

void Free::operator()(AVCodecContext* p) const
{
    avcodec_free_context(&p);
}

void Free::operator()(AVFrame* p) const
{
    av_frame_free(&p);
}

void Free::operator()(AVPacket* p) const
{
    av_packet_free(&p);
}

void Free::operator()(SwsContext* p) const
{
    sws_freeContext(p);
}

void CloseInput::operator()(AVFormatContext* p) const
{
    avformat_close_input(&p);
}

void CloseOutput::operator()(AVFormatContext* p) const
{
    // avformat_free_context does not close the file, so that comes first, while p is still valid.
    if (p->pb)
        avio_closep(&p->pb);
    avformat_free_context(p);
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void Quiet()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

RgbaConverter::RgbaConverter() = default;
RgbaConverter::~RgbaConverter() = default;

bool RgbaConverter::Convert(const AVFrame& picture, std::span<uint8_t> out, bool bottomUp)
{
    const int w = picture.width, h = picture.height;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (w < 1 || h < 1 || out.size() != rowBytes * static_cast<size_t>(h))
        return false;
    // The call takes over the old scaler and returns it if sizes and format are unchanged, else
    // frees it; release() prevents a second free.
    mScaler.reset(sws_getCachedContext(mScaler.release(), w, h, static_cast<AVPixelFormat>(picture.format), w,
        h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!mScaler)
        return false;
    // swscale's vector code writes rows in whole groups of pixels, so a row
    // that ends inside a group runs past the end of a store cut to size.
    // Rows of whole groups are written in place (bottom-up by a negative
    // stride from the last row), which saves copying every picture once.
    constexpr int kGroup = 16;
    if (w % kGroup == 0) {
        // For 16 x 4 bottom-up, rowBytes is 64: writing starts at byte 192 and steps by -64 down
        // to byte 0.
        uint8_t* const dst[4] = {bottomUp ? out.data() + rowBytes * static_cast<size_t>(h - 1) : out.data(),
            nullptr, nullptr, nullptr};
        const int stride[4] = {bottomUp ? -static_cast<int>(rowBytes) : static_cast<int>(rowBytes), 0, 0, 0};
        return sws_scale(mScaler.get(), picture.data, picture.linesize, 0, h, dst, stride) == h;
    }
    if (!mPadded || mPadded->width != w || mPadded->height != h) {
        mPadded.reset(av_frame_alloc());
        if (!mPadded)
            return false;
        mPadded->format = AV_PIX_FMT_RGBA;
        mPadded->width = w;
        mPadded->height = h;
        if (av_frame_get_buffer(mPadded.get(), 0) < 0) {
            // Otherwise the next picture of this size would pass the check above and be scaled
            // into a frame without a buffer.
            mPadded.reset();
            return false;
        }
    }
    if (sws_scale(mScaler.get(), picture.data, picture.linesize, 0, h, mPadded->data, mPadded->linesize) != h)
        return false;
    // linesize can exceed rowBytes, so each row is copied without its padding; bottom-up with h =
    // 4, row 0 lands in row 3.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + rowBytes * static_cast<size_t>(bottomUp ? h - 1 - y : y),
            mPadded->data[0] + static_cast<ptrdiff_t>(y) * mPadded->linesize[0], rowBytes);
    return true;
}

} // namespace kwo::platform::ffmpeg
