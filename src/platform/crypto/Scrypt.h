// scrypt key derivation (RFC 7914) over libsodium.
//
// Fills `out` with the derived key. False when the parameters are out of
// range (N not a power of two above 1, r or p zero, too much memory) or the
// derivation fails; `out` is then zeroed so no partial key is mistaken for
// one. Runs synchronously: N = 16384, r = 8 takes 16 MiB and tens of ms.
#pragma once

#include <cstdint>
#include <span>

namespace kwo::platform {

[[nodiscard]] bool Scrypt(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint64_t N,
    uint32_t r, uint32_t p, std::span<uint8_t> out);

} // namespace kwo::platform
