// Hexadecimal text: the digits of keys in labels, lists and messages, and
// of escapes in URLs and JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kwo::hex {

// The value of one digit, either case; -1 for any other character (also a
// UTF-16 code unit).
template <class Char> constexpr int DigitValue(Char c)
{
    if (c >= Char('0') && c <= Char('9'))
        return static_cast<int>(c - Char('0'));
    if (c >= Char('a') && c <= Char('f'))
        return static_cast<int>(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F'))
        return static_cast<int>(c - Char('A')) + 10;
    return -1;
}

// Two digits per byte, most significant first; none for an odd length or a
// non-digit, and what was read of the bytes by then is wiped (they may be
// a key's).
std::optional<std::vector<uint8_t>> ToBytes(std::string_view text);

} // namespace kwo::hex
