#include "platform/crypto/Aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <utility>

namespace kwo::platform {

struct AesCbc::Context {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Context() { EVP_CIPHER_CTX_free(ctx); }
};

namespace {

const EVP_CIPHER* CipherFor(size_t keySize)
{
    switch (keySize) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

// Wipes its bytes when dropped, so a plain-text copy made for padding or a
// rejected decryption never lingers on the heap.
struct WipedBuffer {
    std::vector<uint8_t> bytes;
    ~WipedBuffer() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

} // namespace

AesCbc::AesCbc(SecretBytes key, std::unique_ptr<Context> context)
    : mKey(std::move(key))
    , mContext(std::move(context))
{
}

AesCbc::AesCbc(AesCbc&&) noexcept = default;
AesCbc& AesCbc::operator=(AesCbc&&) noexcept = default;

AesCbc::~AesCbc()
{
    // The context holds the expanded key schedule; resetting it cleanses it.
    if (mContext && mContext->ctx)
        EVP_CIPHER_CTX_reset(mContext->ctx);
}

std::optional<AesCbc> AesCbc::Create(std::span<const uint8_t> key)
{
    if (!CipherFor(key.size()))
        return std::nullopt;
    auto context = std::make_unique<Context>();
    if (!context->ctx)
        return std::nullopt;
    return AesCbc(SecretBytes(key.data(), key.size()), std::move(context));
}

std::optional<std::vector<uint8_t>> AesCbc::Run(
    bool encrypt, std::span<const uint8_t> iv, std::span<const uint8_t> data, bool pkcs7) const
{
    if (iv.size() != kBlockSize || !mContext || !mContext->ctx)
        return std::nullopt;
    EVP_CIPHER_CTX* ctx = mContext->ctx;
    if (EVP_CipherInit_ex(ctx, CipherFor(mKey.size()), nullptr, mKey.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0);

    WipedBuffer out;
    out.bytes.resize(data.size() + kBlockSize);
    int written = 0;
    int finalWritten = 0;
    bool ok
        = EVP_CipherUpdate(ctx, out.bytes.data(), &written, data.data(), static_cast<int>(data.size())) == 1
        && EVP_CipherFinal_ex(ctx, out.bytes.data() + written, &finalWritten) == 1;
    EVP_CIPHER_CTX_reset(ctx);
    if (!ok)
        return std::nullopt;
    out.bytes.resize(static_cast<size_t>(written + finalWritten));
    return std::exchange(out.bytes, {});
}

std::optional<std::vector<uint8_t>> AesCbc::Encrypt(
    std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const
{
    if (data.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return std::nullopt;
    switch (padding) {
    case AesPadding::PKCS7:
        return Run(true, iv, data, true);
    case AesPadding::None:
        if (data.size() % kBlockSize != 0)
            return std::nullopt;
        return Run(true, iv, data, false);
    case AesPadding::Zeros: {
        if (data.size() % kBlockSize == 0)
            return Run(true, iv, data, false);
        WipedBuffer padded;
        padded.bytes.assign(data.begin(), data.end());
        padded.bytes.resize((data.size() / kBlockSize + 1) * kBlockSize, 0);
        return Run(true, iv, padded.bytes, false);
    }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> AesCbc::Decrypt(
    std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const
{
    if (data.size() % kBlockSize != 0 || data.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return std::nullopt;
    if (padding == AesPadding::PKCS7 && data.empty())
        return std::nullopt;
    return Run(false, iv, data, padding == AesPadding::PKCS7);
}

} // namespace kwo::platform
