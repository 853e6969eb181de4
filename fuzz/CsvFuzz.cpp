// Feeds arbitrary text to the CSV reader with the language tables'
// delimiter and qualifier.
#include "i18n/CsvParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80 ? 1
            : (b & 0xe0) == 0xc0 ? 2
            : (b & 0xf0) == 0xe0 ? 3
            : (b & 0xf8) == 0xf0 ? 4
                                 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t cp = length == 1 ? b : b & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto records = kwo::CsvParser::Parse(text, u';', u'"');
    size_t bytes = 0;
    for (const auto& record : records) {
        // Every record holds a field.
        if (record.empty())
            std::abort();
        for (const auto& field : record)
            bytes += field.size();
    }
    // Fields only ever drop characters (blanks, qualifiers, delimiters, line ends).
    if (bytes > text.size())
        std::abort();
    // For valid text the in-place reading gives what the 16-bit rules give.
    if (IsValidUtf8(text) && kwo::CsvParser::ParseUtf16(text, u';', u'"') != records)
        std::abort();
    return 0;
}
