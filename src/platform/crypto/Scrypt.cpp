#include "platform/crypto/Scrypt.h"

#include "platform/base/Secret.h"

#include <sodium.h>

namespace kwo::platform {

bool Scrypt(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint64_t N, uint32_t r,
    uint32_t p, std::span<uint8_t> out)
{
    // libsodium checks N, r and p itself, but N must also be a power of two
    // above 1, and the memory cost 128 * r * N must stay sane for a phone.
    const bool powerOfTwo = N > 1 && (N & (N - 1)) == 0;
    const bool sane = r > 0 && p > 0 && N <= (uint64_t{1} << 24) && uint64_t{r} * p < (uint64_t{1} << 30)
        && 128 * uint64_t{r} * N <= (uint64_t{1} << 30);
    if (!powerOfTwo || !sane || out.empty()) {
        SecureWipe(out.data(), out.size());
        return false;
    }
    // libsodium reads the pointers even for zero lengths.
    static const uint8_t kEmpty = 0;
    const uint8_t* pw = password.empty() ? &kEmpty : password.data();
    const uint8_t* s = salt.empty() ? &kEmpty : salt.data();
    if (crypto_pwhash_scryptsalsa208sha256_ll(
            pw, password.size(), s, salt.size(), N, r, p, out.data(), out.size())
        != 0) {
        SecureWipe(out.data(), out.size());
        return false;
    }
    return true;
}

} // namespace kwo::platform
