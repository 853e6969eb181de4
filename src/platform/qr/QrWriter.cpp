#include "platform/qr/QrWriter.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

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
        writer.setMargin(4);
        const ZXing::BitMatrix matrix = writer.encode(std::string(text), width, width);
        // The encoder grows the matrix when the width is too small for the
        // symbol; such a picture is not what the caller asked for.
        if (matrix.width() != width || matrix.height() != width) {
            return {};
        }
        RgbaImage image(width, width);
        for (int y = 0; y < width; ++y) {
            uint8_t* row = image.Row(y);
            for (int x = 0; x < width; ++x) {
                const uint8_t v = matrix.get(x, y) ? 0 : 255;
                row[x * 4 + 0] = v;
                row[x * 4 + 1] = v;
                row[x * 4 + 2] = v;
                row[x * 4 + 3] = 255;
            }
        }
        return image;
    } catch (const std::exception&) {
        // Too long for any QR version, or characters the encoder refuses.
        return {};
    }
}

} // namespace kwo::platform
