// Cryptographically secure random bytes (libsodium, the OS generator).
// Safe to call from any thread; the library is initialised on first use.
#pragma once

#include <cstdint>
#include <span>

namespace kwo::platform {

void RandomBytes(std::span<uint8_t> out);

} // namespace kwo::platform
