// Shows a prepared text as an endless cycle of QR codes, one per Send().
//
// The pieces are prepared once, at construction, so that each Send() only
// draws one code: a qrcodeWidth x qrcodeWidth RGBA picture of the chunk
// with the next index, back to piece 0 after the last one.
#pragma once

#include "platform/base/RgbaImage.h"
#include "platform/qr/QrWriter.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

// The text needs more pieces than a chunk's three-digit count can name.
// Kept apart from the empty case so that a screen can say why.
class QRCodeDataTooLargeError : public std::length_error {
public:
    QRCodeDataTooLargeError()
        : std::length_error("QRCodeDataToSend too large.")
    {
    }
};

class QRCodeDataSender {
public:
    // Throws std::invalid_argument "QRCodeDataToSend empty." for an empty
    // text, QRCodeDataTooLargeError for one that needs more than 999
    // pieces, and std::invalid_argument for a width the writer refuses.
    QRCodeDataSender(int qrcodeWidth, std::string_view sendData);

    // The code of the current piece; then the next piece is current.
    [[nodiscard]] platform::RgbaImage Send();

    size_t PieceCount() const { return mQRCodeDataList.size(); }
    // The piece the next Send() draws, for a caption like "Teil i von n".
    size_t CurrentIndex() const { return mQRCodeDataListIndex; }

private:
    std::vector<std::string> mQRCodeDataList;
    size_t mQRCodeDataListIndex = 0;
    platform::QrWriter mBarcodeWriter;
    int mQrcodeWidth = 0;
};

} // namespace kwo
