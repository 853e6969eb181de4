/*
 * Turns hexadecimal text into key bytes, two characters at a time, and gives nothing once the
 * length or a digit does not fit.
 */
#include "HexKey.h"

namespace kwo::tool {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<platform::SecretBytes> ParseHexKey(std::string_view text)
{
    // As odd lengths fail too, the shortest text accepted has 4 characters.
    if (text.size() < 3 || text.size() % 2 != 0) {
        return std::nullopt;
    }
    platform::SecretBytes key(text.size() / 2);
    for (size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "4f" becomes 4 * 16 + 15 = 79.
        key.data()[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return key;
}

} // namespace kwo::tool
