/*
 * Converts text between UTF-8 and UTF-16 by way of single code points. Both directions copy ASCII
 * straight across and leave the rest to the code point routines, DecodeUtf8 for reading and
 * AppendUtf8 for writing. Malformed input becomes a replacement character and the conversion goes
 * on. Nothing is kept between calls; the read position belongs to the caller.
 */
#include "util/Utf16.h"

namespace kwo {

namespace {
constexpr char32_t kReplacement = 0xfffd;
bool IsContinuation(unsigned char b)
{
    return (b & 0xc0) == 0x80;
}
} // namespace

// The caller must keep at below text.size(), as the lead byte is read without a check. After a
// broken sequence the next call starts on the byte right behind the lead: E2 41 gives U+FFFD and
// then "A".
char32_t DecodeUtf8(std::string_view text, size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    // The smallest value that needs the chosen length. C0 80 decodes to 0, which is below 0x80,
    // and is refused as overlong.
    char32_t min = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        cp = lead & 0x1f;
        min = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        cp = lead & 0x0f;
        min = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // Must come before the loop, which reads up to text[at + length - 1].
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(b)) {
            ++at;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp >= 0xd800 && cp <= 0xdfff)
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, four bytes give two, and a broken
    // byte gives one.
    out.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++at;
            continue;
        }
        const char32_t cp = DecodeUtf8(utf8, at);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D, its lower ten
            // bits 0x200 give DE00.
            out += static_cast<char16_t>(0xd800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0xd800 && u <= 0xdbff && i + 1 < utf16.size() && utf16[i + 1] >= 0xdc00
            && utf16[i + 1] <= 0xdfff) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xd800) << 10) + (utf16[i + 1] - 0xdc00));
            ++i;
        } else {
            // Lone surrogates end up here as well, and AppendUtf8 replaces them.
            AppendUtf8(out, u);
        }
    }
    return out;
}

} // namespace kwo
