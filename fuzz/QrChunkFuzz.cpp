// Feeds arbitrary decoded QR texts, one per line, to the transfer receiver.
#include "transfer/QRCodeDataReveiver.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    kwo::QRCodeDataReveiver receiver;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string text = receiver.ReceiveText(line);
        const auto& slots = receiver.ReceivedPieces();
        // The bounds hold whatever the camera saw.
        if (receiver.ReceiveProgress() < 0 || receiver.ReceiveProgress() > 100
            || text.size() > kwo::QRCodeDataTransfer::mcMaxTextBytes
            || (slots && (slots->empty() || slots->size() > kwo::QRCodeDataTransfer::mcMaxPieceCount))) {
            std::abort();
        }
    }
    return 0;
}
