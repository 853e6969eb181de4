/*
 * Gathers the packets of a text spread over several QR codes until the whole can be converted.
 * Receive decodes a picture and hands its text to ReceiveText, which adds it to the shared packet
 * array and counter. An empty result means nothing complete yet; after success both return the
 * kept text and ignore their input.
 */
#include "transfer/QRCodeDataReveiver.h"

#include <exception>

namespace kwo {

std::string QRCodeDataReveiver::Receive(
    std::span<const uint8_t> qrcodeBmp, int width, int height, platform::RowOrder order)
{
    if (mReceivedSuccessfulFlag) {
        return mReceivedText;
    }
    std::optional<std::string> text;
    try {
        // A reader exception counts like a picture without a code: packets and progress stay as
        // they are.
        text = mBarcodeReader.Read(qrcodeBmp, width, height, order);
    } catch (const std::exception&) {
        return {};
    }
    if (!text) {
        return {};
    }
    return ReceiveText(*text);
}

std::string QRCodeDataReveiver::ReceiveText(std::string_view qrText)
{
    if (mReceivedSuccessfulFlag) {
        return mReceivedText;
    }
    if (!QRCodeDataTransfer::AddReceivedQRCodeData(qrText, mReceivedDataArray, mDataPacketCounter)) {
        if (mReceivedDataArray && !mReceivedDataArray->empty()) {
            // Whole percent, truncated: counted in integers, since the
            // product of a double quotient and 100 reads 29 of 100 as 28.
            mReceiveProgress = static_cast<int>(
                static_cast<size_t>(mDataPacketCounter) * 100 / mReceivedDataArray->size());
        }
        return {};
    }
    std::string received = QRCodeDataTransfer::ReceivedQRCodeDataConverter(*mReceivedDataArray);
    // All packets are in but give no text, so they are dropped and collecting starts again from
    // zero.
    if (received.empty()) {
        mReceivedDataArray.reset();
        mDataPacketCounter = 0;
        mReceiveProgress = 0;
        return {};
    }
    mReceivedSuccessfulFlag = true;
    mReceiveProgress = 100;
    mReceivedText = received;
    return received;
}

} // namespace kwo
