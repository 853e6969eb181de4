#include "transfer/QRCodeDataTransfer.h"

#include "platform/crypto/Base64.h"
#include "platform/data/Gzip.h"
#include "store/TextRules.h"

#include <span>

namespace kwo {

namespace {

// Exactly three decimal digits: a sign or blank is no part of a field the
// sender writes as "000".
std::optional<size_t> ParseField(std::string_view text)
{
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value;
}

// Three digits, zero-padded; the callers keep the value below 1000.
std::string Field(size_t value)
{
    return {static_cast<char>('0' + value / 100), static_cast<char>('0' + value / 10 % 10),
        static_cast<char>('0' + value % 10)};
}

std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

std::vector<std::string> QRCodeDataTransfer::GetPreparedSendData(std::optional<std::string_view> sendData)
{
    if (!sendData || sendData->empty()) {
        return {};
    }
    // A phone's text is always valid UTF-8 when written out; bytes that are
    // not would be refused by the receiver after the whole transfer.
    const std::string utf8 = RepairUtf8(*sendData);
    const auto compressed = platform::GzipCompress(Bytes(utf8));
    if (!compressed) {
        return {};
    }
    return CutIntoPieces(platform::Base64Encode(*compressed));
}

std::vector<std::string> QRCodeDataTransfer::CutIntoPieces(std::string_view base64)
{
    std::vector<std::string> pieces;
    pieces.reserve((base64.size() + mcPieceLength - 1) / mcPieceLength);
    for (size_t at = 0; at < base64.size(); at += mcPieceLength) {
        std::string piece(base64.substr(at, mcPieceLength));
        piece.resize(mcPieceLength, ' ');
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::string QRCodeDataTransfer::GetQRCodeDataToSend(
    const std::vector<std::string>& preparedSendData, size_t currentIndex)
{
    if (currentIndex >= preparedSendData.size() || preparedSendData.size() > mcMaxPieceCount) {
        return {};
    }
    return mcQRCodeId + Field(currentIndex) + Field(preparedSendData.size()) + preparedSendData[currentIndex];
}

bool QRCodeDataTransfer::AddReceivedQRCodeData(
    std::string_view data, std::optional<ReceivedQRCodeData>& recvDataArray, int& dataPaketCounter)
{
    if (data.size() < mcHeaderLength || data.substr(0, mcQRCodeId.size()) != mcQRCodeId) {
        return false;
    }
    const auto index = ParseField(data.substr(mcQRCodeId.size(), mcFieldLength));
    const auto count = ParseField(data.substr(mcQRCodeId.size() + mcFieldLength, mcFieldLength));
    const std::string_view piece = data.substr(mcHeaderLength);
    // A chunk that names no slot of its own transfer, or carries more than
    // a piece, was not written by a sender of this format. Taking it would
    // size a collection that no later chunk can complete.
    if (!index || !count || *count == 0 || *index >= *count || piece.size() > mcPieceLength) {
        return false;
    }
    if (!recvDataArray || recvDataArray->size() != *count) {
        recvDataArray.emplace(*count);
        dataPaketCounter = 0;
    }
    auto& slot = (*recvDataArray)[*index];
    if (!slot) {
        slot.emplace(piece);
        ++dataPaketCounter;
    }
    return static_cast<size_t>(dataPaketCounter) == *count;
}

std::string QRCodeDataTransfer::ReceivedQRCodeDataConverter(const ReceivedQRCodeData& recvDataArray)
{
    std::string joined;
    joined.reserve(recvDataArray.size() * mcPieceLength);
    for (const auto& slot : recvDataArray) {
        if (slot) {
            joined += *slot;
        }
    }
    const auto compressed = platform::Base64Decode(joined);
    if (!compressed) {
        return {};
    }
    const auto bytes = platform::GzipDecompress(*compressed, mcMaxTextBytes);
    if (!bytes) {
        return {};
    }
    std::string text(bytes->begin(), bytes->end());
    if (RepairUtf8(text) != text) {
        return {};
    }
    return text;
}

} // namespace kwo
