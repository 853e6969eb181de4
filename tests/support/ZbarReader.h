// zbar, a QR decoder we did not write, standing in for the other phone's
// reader: our reader reading our own codes proves little about one we did
// not write. For tests and benchmarks only; the app never links zbar.
#pragma once

#include "platform/base/RgbaImage.h"

#include <zbar.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kwo::test {

class ZbarReader {
public:
    ZbarReader()
        : mScanner(zbar::zbar_image_scanner_create())
    {
        zbar::zbar_image_scanner_set_config(mScanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(mScanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    }
    ~ZbarReader() { zbar::zbar_image_scanner_destroy(mScanner); }
    ZbarReader(const ZbarReader&) = delete;
    ZbarReader& operator=(const ZbarReader&) = delete;

    // zbar reads grey pictures only; a caller that times zbar converts once.
    static std::vector<uint8_t> Grey(const platform::RgbaImage& image)
    {
        std::vector<uint8_t> grey(static_cast<size_t>(image.mWidth) * image.mHeight);
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint8_t* p = &image.mPixels[i * 4];
            grey[i] = static_cast<uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10);
        }
        return grey;
    }

    // The text of the first QR code zbar finds; empty when none.
    std::string ReadGrey(const std::vector<uint8_t>& grey, int width, int height)
    {
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
        zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
        std::string text;
        if (zbar::zbar_scan_image(mScanner, image) > 0)
            if (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image))
                text.assign(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol));
        zbar::zbar_image_destroy(image);
        return text;
    }
    std::string Read(const platform::RgbaImage& picture)
    {
        return ReadGrey(Grey(picture), picture.mWidth, picture.mHeight);
    }

private:
    zbar::zbar_image_scanner_t* mScanner;
};

} // namespace kwo::test
