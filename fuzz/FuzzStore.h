// Shared set-up of the store fuzz targets: an in-memory settings store and
// a master cipher, made once per process (key derivation is far too slow to
// run per input, and the targets test parsing, not scrypt).
#pragma once

namespace kwo::fuzz {

void EnsureStoreReady();

} // namespace kwo::fuzz
