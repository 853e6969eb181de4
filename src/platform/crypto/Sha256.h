// SHA-256 (FIPS 180-4) of bytes or of a text's bytes, over OpenSSL.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kwo::platform {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::span<const uint8_t> data);
Sha256Digest Sha256(std::string_view text);

} // namespace kwo::platform
