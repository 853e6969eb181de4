// Conversion between UTF-8 text and 16-bit text units, for the readers that
// count in 16-bit units (the CSV reader, the JSON mapper, name lengths).
//
// ToUtf16 turns each broken UTF-8 sequence into U+FFFD; ToUtf8 does the
// same with a lone surrogate, so both always give valid text.
#pragma once

#include <string>
#include <string_view>

namespace kwo {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// Appends one code point (a lone surrogate as U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the sequence at `at`, advancing it; U+FFFD for a broken one
// (which then advances by one byte).
char32_t DecodeUtf8(std::string_view text, size_t& at);

// The Unicode White_Space property: the characters a trim or a field
// reader of the phone treats as blanks.
constexpr bool IsWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f
        || c == 0x3000;
}

} // namespace kwo
