/*
 * Turns values into URL path segments, reads them back and hands the finished URL to the platform.
 * DeserializeUrl in the header finds a segment through SegmentAfter, strips its kind letter and
 * passes the rest to the matching reader, so the readers here start after that letter. A number or
 * byte list that does not parse completely gives nullopt, not a partial value.
 */
#include "util/OpenUrlScript.h"

#include "util/Hex.h"

#include "platform/device/OS.h"

#include <charconv>

namespace kwo {

namespace {

bool KeptAsIs(unsigned char c)
{
    // '%' starts an escape and '/' ends a segment, so a text holding either as is would not read
    // back unchanged.
    return c > 0x20 && c < 0x7f && c != '%' && c != '/' && c != '?' && c != '#';
}

// Decimal digits only: no sign, blanks or anything after them.
template <class T> std::optional<T> ReadDecimal(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit without an error, so "12x" is caught only by the end
    // check; "300" read as a byte is caught by the error check.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

bool OpenUrlScript::OpenUrl()
{
    if (msScheme.Value().empty())
        return false;
    return platform::OS::OpenUrl(GetUrl());
}

std::string OpenUrlScript::PercentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (KeptAsIs(b)) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string OpenUrlScript::PercentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An incomplete or non-hex escape stays as literal text: "50%" is unchanged, while "%2F"
        // gives 2 * 16 + 15 = 47, a slash.
        if (text[i] == '%' && i + 2 < text.size() && hex::DigitValue(text[i + 1]) >= 0
            && hex::DigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hex::DigitValue(text[i + 1]) * 16 + hex::DigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string OpenUrlScript::ByteSegment(std::span<const uint8_t> bytes)
{
    // {1, 20} gives "b1b20"; no bytes give an empty segment, which DeserializeUrl reports as none.
    std::string out;
    for (uint8_t b : bytes) {
        out += 'b';
        out += std::to_string(b);
    }
    return out;
}

std::optional<std::string_view> OpenUrlScript::SegmentAfter(
    std::string_view url, std::string_view messageName)
{
    const std::string wanted = "m" + std::string(messageName);
    bool found = false;
    size_t start = 0;
    while (start <= url.size()) {
        const size_t slash = url.find('/', start);
        const size_t end = slash == std::string_view::npos ? url.size() : slash;
        const std::string_view segment = url.substr(start, end - start);
        // The match on the previous round makes this segment the value: for "Level" in
        // "/mLevel/i3" that is "i3". A name with nothing after it ends in nullopt.
        if (found)
            return segment;
        found = segment == wanted;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return std::nullopt;
}

std::optional<int32_t> OpenUrlScript::ReadInt32(std::string_view digits)
{
    // A leading minus is accepted for this signed type: "-5" gives -5.
    return ReadDecimal<int32_t>(digits);
}

std::optional<uint8_t> OpenUrlScript::ReadByte(std::string_view digits)
{
    if (!digits.empty() && digits.front() == '-')
        return std::nullopt;
    return ReadDecimal<uint8_t>(digits);
}

std::optional<std::vector<uint8_t>> OpenUrlScript::ReadBytes(std::string_view text)
{
    std::vector<uint8_t> bytes;
    size_t start = 0;
    while (true) {
        const size_t next = text.find('b', start);
        const std::optional<uint8_t> b = ReadByte(
            text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        // One bad element rejects the whole list: "1b20" gives {1, 20}, but "1b" fails on the
        // empty piece after its 'b'.
        if (!b)
            return std::nullopt;
        bytes.push_back(*b);
        if (next == std::string_view::npos)
            return bytes;
        start = next + 1;
    }
}

} // namespace kwo
