// Feeds arbitrary scanned text to the device-label parser.
#include "transfer/NewDeviceCreator.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto label = kwo::NewDeviceCreator::Parse(text);
    // A label is accepted only behind its identifier; anything else means
    // the cut went wrong.
    if (label && !text.starts_with("kwomz7")) {
        std::abort();
    }
    return 0;
}
