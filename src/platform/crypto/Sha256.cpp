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

struct Sha256Stream::Context {
    EVP_MD_CTX* mDigest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(mDigest); }
};

// As with the one-shot digest, OpenSSL fails here only without memory, and a
// digest of part of the text must never pass for the digest of all of it.
Sha256Stream::Sha256Stream()
    : mContext(std::make_unique<Context>())
{
    if (!mContext->mDigest || EVP_DigestInit_ex(mContext->mDigest, EVP_sha256(), nullptr) != 1)
        std::abort();
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Update(std::string_view text)
{
    if (!text.empty() && EVP_DigestUpdate(mContext->mDigest, text.data(), text.size()) != 1)
        std::abort();
}

Sha256Digest Sha256Stream::Finish()
{
    Sha256Digest digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(mContext->mDigest, digest.data(), &size) != 1 || size != 32)
        std::abort();
    return digest;
}

} // namespace kwo::platform
