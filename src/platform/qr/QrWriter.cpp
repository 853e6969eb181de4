#include "platform/qr/QrWriter.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>
#include <string>

namespace kwo::platform {

namespace {

bool IsAscii(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

RgbaImage QrWriter::Write(std::string_view text, int width)
{
    if (text.empty() || width < 1 || width > kMaxWidth) {
        return {};
    }
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // Plain ASCII stays without an ECI marker: every reader handles it,
        // and the label and transfer texts are ASCII.
        writer.setEncoding(IsAscii(text) ? ZXing::CharacterSet::ISO8859_1 : ZXing::CharacterSet::UTF8);
        // The bare symbol, one pixel per module: the encoder's own margin
        // counts pixels, and a few pixels of white are no quiet zone for a
        // camera looking at a label on a dark machine.
        writer.setMargin(0);
        const ZXing::BitMatrix modules = writer.encode(std::string(text), 1, 1);
        const int n = modules.width();
        const int scale = width / (n + 2 * kQuietModules);
        if (n < 1 || modules.height() != n || scale < 1) {
            return {};
        }
        // Whole pixels per module, centred; what is left widens the quiet zone.
        const int offset = (width - n * scale) / 2;
        RgbaImage image(width, width);
        std::fill(image.mPixels.begin(), image.mPixels.end(), uint8_t{255});
        for (int y = 0; y < width; ++y) {
            const int my = (y - offset) / scale;
            if (y < offset || my >= n) {
                continue;
            }
            uint8_t* row = image.Row(y);
            for (int mx = 0; mx < n; ++mx) {
                if (!modules.get(mx, my)) {
                    continue;
                }
                uint8_t* px = row + static_cast<size_t>(offset + mx * scale) * 4;
                for (int i = 0; i < scale; ++i, px += 4) {
                    px[0] = px[1] = px[2] = 0;
                }
            }
        }
        return image;
    } catch (const std::exception&) {
        // Too long for any QR version, or characters the encoder refuses.
        return {};
    }
}

} // namespace kwo::platform
