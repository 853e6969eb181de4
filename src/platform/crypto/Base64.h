// Base64 with the standard alphabet and '=' padding (RFC 4648 section 4).
//
// Encoding writes no line breaks. Decoding skips blanks (space, tab, CR, LF)
// anywhere, requires the padding, and gives nullopt for any other character,
// a wrong length or data after the padding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::platform {

std::string Base64Encode(std::span<const uint8_t> data);
std::string Base64Encode(std::string_view text);
// The same appended to `out`, for texts packed side by side in one block.
void Base64EncodeAppend(std::span<const uint8_t> data, std::string& out);
constexpr size_t Base64EncodedSize(size_t dataSize)
{
    return (dataSize + 2) / 3 * 4;
}
[[nodiscard]] std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
// The same into a caller's buffer of at least Base64DecodedBound(text.size())
// bytes: the number of bytes written, nullopt as above.
[[nodiscard]] std::optional<size_t> Base64DecodeTo(std::string_view text, std::span<uint8_t> out);
constexpr size_t Base64DecodedBound(size_t textSize)
{
    return textSize / 4 * 3 + 3;
}

} // namespace kwo::platform
