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
[[nodiscard]] std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace kwo::platform
