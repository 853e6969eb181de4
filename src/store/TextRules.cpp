/*
 * Repairs, trims and reduces UTF-8 text with ICU's U8 macros, which step over one code point at a
 * time and give a negative value for an ill-formed sequence. RepairUtf8 replaces such a sequence,
 * TrimmedView stops at it and AsciiBytes writes a question mark. TrimmedView returns a view, so
 * the caller's text must outlive its result.
 */
#include "store/TextRules.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace kwo {

std::string RepairUtf8(std::string_view bytes)
{
    // Almost every text is valid: copy it in one piece.
    const auto* s0 = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length0 = static_cast<int32_t>(bytes.size());
    bool valid = true;
    for (int32_t i = 0; i < length0 && valid;) {
        if (s0[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(s0, i, length0, c);
        valid = c >= 0;
    }
    if (valid)
        return std::string(bytes);

    std::string out;
    // Only a starting size: a single bad byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        // U8_NEXT moves i past the sequence, so start to i covers exactly its bytes; 61 FF 62
        // becomes "a", U+FFFD, "b".
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return out;
}

std::string TrimWhiteSpace(std::string_view text)
{
    return std::string(TrimmedView(text));
}

std::string_view TrimmedView(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        // Decodes on a copy of the position, so the character that ends the trim stays in the
        // text.
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        begin = next;
    }
    int32_t end = length;
    // For a text of white space only, begin has already reached the end, this loop does not run
    // and the result is empty.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

std::string AsciiBytes(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        out += c >= 0 && c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace kwo
