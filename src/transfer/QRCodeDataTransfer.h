// The format that carries a text from one phone to another as a cycle of
// QR codes.
//
// The text is written as UTF-8, compressed as one gzip member, encoded in
// standard Base64 and cut into pieces of mcPieceLength characters; the last
// piece is padded with blanks. Each piece travels as one chunk:
//   "kwodtmmz7" + index ("000") + count ("000") + the 200-character piece.
// Index and count have three digits, so a transfer holds at most
// mcMaxPieceCount pieces; GetQRCodeDataToSend never writes a chunk whose
// fields do not fit.
//
// The receiving side gets chunks in any order, with repeats and with QR
// codes of other applications in between. AddReceivedQRCodeData keeps the
// first copy of each piece in a slot array sized by the collection's count;
// ReceivedQRCodeDataConverter joins the slots and undoes the encoding.
// Everything read from a chunk is bounded: at most mcMaxPieceCount slots of
// at most mcPieceLength characters each, and at most mcMaxTextBytes of
// decompressed text. Nothing here throws; a failure is an empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

// One slot per piece, indexed by piece number; an empty slot has not arrived.
using ReceivedQRCodeData = std::vector<std::optional<std::string>>;

class QRCodeDataTransfer {
public:
    inline static const std::string mcQRCodeId = "kwodtmmz7";
    static constexpr size_t mcFieldLength = 3;
    static constexpr size_t mcHeaderLength = 9 + 2 * mcFieldLength;
    static constexpr size_t mcPieceLength = 200;
    static constexpr size_t mcMaxPieceCount = 999;
    // The exported list of some 70,000 devices; a few pieces of gzip that
    // claim more are a decompression bomb, not a device list.
    static constexpr size_t mcMaxTextBytes = size_t{8} << 20;

    // The pieces of sendData (empty for an absent or empty text). The list
    // may be longer than mcMaxPieceCount; such a text cannot be sent.
    static std::vector<std::string> GetPreparedSendData(std::optional<std::string_view> sendData);
    // The cutting step alone: pieces of mcPieceLength from the start, the
    // last one padded with blanks.
    static std::vector<std::string> CutIntoPieces(std::string_view base64);

    // The chunk of piece currentIndex; "" when the index is outside the
    // list or the list has more pieces than the count field can name.
    static std::string GetQRCodeDataToSend(
        const std::vector<std::string>& preparedSendData, size_t currentIndex);

    // Takes one decoded QR text into the collection; true when the
    // collection is complete after it. A text that is not a chunk of this
    // format changes nothing. A chunk whose count differs from the
    // collection's size belongs to another transfer: the collection starts
    // over with it, so a receiver that caught a stale display is never left
    // waiting for slots that cannot fill.
    static bool AddReceivedQRCodeData(
        std::string_view data, std::optional<ReceivedQRCodeData>& recvDataArray, int& dataPaketCounter);

    // The text carried by the slots, or "" when a piece is missing or
    // damaged (bad Base64, bad gzip data or check value, too long, not UTF-8).
    static std::string ReceivedQRCodeDataConverter(const ReceivedQRCodeData& recvDataArray);
};

} // namespace kwo
