/*
 * Prepares the pieces of a text once and draws one per call; the constructor's checks leave Send()
 * a non-empty list whose count fits its field.
 */
#include "transfer/QRCodeDataSender.h"

#include "transfer/QRCodeDataTransfer.h"

namespace kwo {

QRCodeDataSender::QRCodeDataSender(int qrcodeWidth, std::string_view sendData)
    : mQRCodeDataList(QRCodeDataTransfer::GetPreparedSendData(sendData))
    , mQrcodeWidth(qrcodeWidth)
{
    // Also reached when compression fails, as preparation then returns no pieces.
    if (mQRCodeDataList.empty()) {
        throw std::invalid_argument("QRCodeDataToSend empty.");
    }
    if (mQRCodeDataList.size() > QRCodeDataTransfer::mcMaxPieceCount) {
        throw QRCodeDataTooLargeError();
    }
    if (qrcodeWidth < 1 || qrcodeWidth > platform::QrWriter::kMaxWidth) {
        throw std::invalid_argument("qrcodeWidth out of range.");
    }
}

platform::RgbaImage QRCodeDataSender::Send()
{
    const std::string chunk = QRCodeDataTransfer::GetQRCodeDataToSend(mQRCodeDataList, mQRCodeDataListIndex);
    // With 3 pieces the index runs 0, 1, 2, 0.
    mQRCodeDataListIndex = (mQRCodeDataListIndex + 1) % mQRCodeDataList.size();
    return mBarcodeWriter.Write(chunk, mQrcodeWidth);
}

} // namespace kwo
