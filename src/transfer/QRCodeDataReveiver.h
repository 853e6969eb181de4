// Reads a transfer from camera frames, one frame per Receive().
//
// Each frame is searched for a QR code; chunks of the transfer format are
// collected (see QRCodeDataTransfer), anything else is ignored. Once every
// piece is in, the text is reassembled: on success the receiver stays
// successful and keeps returning that text; a reassembly that fails (a
// damaged piece, pieces of two transfers) starts the collection over from
// zero. A new transfer needs a new receiver.
#pragma once

#include "platform/qr/QrReader.h"
#include "transfer/QRCodeDataTransfer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kwo {

class QRCodeDataReveiver {
public:
    int ReceiveProgress() const { return mReceiveProgress; }
    bool IsReceivedSuccessful() const { return mReceivedSuccessfulFlag; }

    // The reassembled text once complete, else "". qrcodeBmp holds width x
    // height 32-bit pixels, rows from the top unless told otherwise (a
    // camera texture's rows are read in place, bottom-up); a short buffer
    // reads as no code.
    std::string Receive(std::span<const uint8_t> qrcodeBmp, int width, int height,
        platform::RowOrder order = platform::RowOrder::TopDown);

    // The decoded text of a frame, taken as if it had been read from one;
    // for pictures that were decoded elsewhere (a file, another reader).
    std::string ReceiveText(std::string_view qrText);

    // Which pieces have arrived (empty before the first accepted chunk), so
    // that a screen can show what is still missing.
    const std::optional<ReceivedQRCodeData>& ReceivedPieces() const { return mReceivedDataArray; }
    // Distinct pieces in the collection now.
    int ReceivedPieceCount() const { return mDataPacketCounter; }

private:
    platform::QrReader mBarcodeReader;
    int mReceiveProgress = 0;
    std::optional<ReceivedQRCodeData> mReceivedDataArray;
    int mDataPacketCounter = 0;
    bool mReceivedSuccessfulFlag = false;
    std::string mReceivedText;
};

} // namespace kwo
