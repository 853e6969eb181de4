#include "platform/crypto/Sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace kwo::platform {

Sha256Digest Sha256(std::span<const uint8_t> data)
{
    Sha256Digest digest{};
    unsigned int size = 0;
    // Hashing into a fixed buffer with the built-in digest fails only when
    // OpenSSL cannot allocate; an all-zero digest would then pass for a real
    // one, so failing loudly is the safer answer.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32)
        std::abort();
    return digest;
}

Sha256Digest Sha256(std::string_view text)
{
    return Sha256(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace kwo::platform
