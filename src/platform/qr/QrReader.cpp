// The decoder gives its text as UTF-8 with this set (its coming default).
#define ZX_USE_UTF8 1

#include "platform/qr/QrReader.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace kwo::platform {

namespace {

std::optional<std::string> Decode(const ZXing::ImageView& view, const ZXing::DecodeHints& hints)
{
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result.text();
}

// The picture's luminance at half size, each pixel the mean of a 2 x 2
// block: the averaging takes out grain, and the small picture decodes in a
// quarter of the time.
std::vector<uint8_t> HalfGrey(const ZXing::ImageView& view)
{
    const int w = view.width() / 2;
    const int h = view.height() / 2;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = &grey[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x) {
            int sum = 2;
            for (const auto& [dx, dy] :
                {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                const uint8_t* p = view.data(2 * x + dx, 2 * y + dy);
                sum += ZXing::RGBToLum(p[0], p[1], p[2]);
            }
            out[x] = static_cast<uint8_t>(sum / 4);
        }
    }
    return grey;
}

} // namespace

std::optional<std::string> QrReader::Read(
    std::span<const uint8_t> rgba, int width, int height, RowOrder order) const
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide
        || static_cast<int64_t>(width) * height > kMaxPixels) {
        return std::nullopt;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (rgba.size() < rowBytes * static_cast<size_t>(height)) {
        return std::nullopt;
    }
    // A bottom-up picture is read through a negative row stride from its
    // last row, so no flipped copy is made.
    const uint8_t* first = rgba.data();
    int rowStride = static_cast<int>(rowBytes);
    if (order == RowOrder::BottomUp) {
        first += rowBytes * static_cast<size_t>(height - 1);
        rowStride = -rowStride;
    }
    const ZXing::ImageView view(first, width, height, ZXing::ImageFormat::RGBX, rowStride);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    try {
        // Thresholds against each pixel's neighbourhood first: right under
        // uneven light and the usual case. A washed-out label defeats it
        // (inside a large dark module the neighbourhood looks like blank
        // paper), so a frame where it finds nothing is thresholded once
        // more against the whole picture's histogram.
        for (const auto binarizer : {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::GlobalHistogram}) {
            hints.setBinarizer(binarizer);
            if (auto text = Decode(view, hints)) {
                return text;
            }
        }
        // Last, for a dim and grainy picture: sensor noise breaks the
        // module edges at low contrast, and the decoder cannot smooth it
        // itself. Only here is a copy made (grey, half size).
        if (width < 2 || height < 2) {
            return std::nullopt;
        }
        const std::vector<uint8_t> grey = HalfGrey(view);
        hints.setBinarizer(ZXing::Binarizer::LocalAverage);
        return Decode(ZXing::ImageView(grey.data(), width / 2, height / 2, ZXing::ImageFormat::Lum), hints);
    } catch (const std::exception&) {
        // The decoder's own failures are "nothing found" to the caller.
        return std::nullopt;
    }
}

} // namespace kwo::platform
