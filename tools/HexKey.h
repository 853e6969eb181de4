// Reads a device key given as hexadecimal text, with the rules the app
// applies to a stored key before it computes a code: at least 3 characters,
// an even number of them, every one a hexadecimal digit (either case), two
// digits per byte. Only the first 16 bytes reach the cipher. None otherwise.
#pragma once

#include "platform/base/Secret.h"

#include <optional>
#include <string_view>

namespace kwo::tool {

[[nodiscard]] std::optional<platform::SecretBytes> ParseHexKey(std::string_view text);

} // namespace kwo::tool
