#include "platform/crypto/SecureRandom.h"

#include <sodium.h>

#include <cstdlib>

namespace kwo::platform {

namespace {
void InitSodiumOnce()
{
    // A function-local static runs its initialiser exactly once, also when
    // several threads arrive together. Without a working generator no salt or
    // key could be trusted, so there is nothing sensible to continue with.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        std::abort();
}
} // namespace

void RandomBytes(std::span<uint8_t> out)
{
    InitSodiumOnce();
    if (!out.empty())
        randombytes_buf(out.data(), out.size());
}

} // namespace kwo::platform
