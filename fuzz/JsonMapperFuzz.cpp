// Feeds arbitrary text to the JSON mapper: it must answer, not crash or
// run out of stack, and a failure must give no value.
#include "util/JsonMapper.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool success = true;
    const kwo::JsonValue value = kwo::JsonMapper::JsonDecode(text, success);
    if (!success && !value.IsNone())
        std::abort();
    // Decoding is a function of the text.
    bool again = false;
    if (!(kwo::JsonMapper::JsonDecode(text, again) == value) || again != success)
        std::abort();
    return 0;
}
