// The decoder gives its text as UTF-8 with this set (its coming default).
#define ZX_USE_UTF8 1

#include "platform/qr/QrReader.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

namespace kwo::platform {

std::optional<std::string> QrReader::Read(std::span<const uint8_t> rgba, int width, int height,
                                          RowOrder order) const
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        static_cast<int64_t>(width) * height > kMaxPixels) {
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
            const ZXing::Result result = ZXing::ReadBarcode(view, hints);
            if (result.isValid()) {
                return result.text();
            }
        }
        return std::nullopt;
    } catch (const std::exception&) {
        // The decoder's own failures are "nothing found" to the caller.
        return std::nullopt;
    }
}

} // namespace kwo::platform
