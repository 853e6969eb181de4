/*
 * Create picks the cipher by key length and keys one context for each direction; every operation
 * then ends in Run, which sets the IV, feeds the data and finishes the last block. Encrypt and
 * Decrypt allocate the output and call EncryptTo and DecryptTo, which settle each padding's length
 * rules before Run sees the data. Run changes the shared contexts although the methods are const,
 * so calls on one object must not overlap.
 */
#include "platform/crypto/Aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <utility>

namespace kwo::platform {

// One context per direction, each initialised with the key once; a call
// only resets the IV. Freeing a context cleanses its key schedule.
struct AesCbc::Context {
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    // The padding mode last set on each context; -1 matches neither mode, so the first Run sets it
    // explicitly.
    int encPadding = -1;
    int decPadding = -1;
    ~Context()
    {
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
    }
};

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

// Fetched from the provider once per process: a fetch takes the provider
// store's lock and searches it, which a call per field cannot afford.
const EVP_CIPHER* CipherFor(size_t keySize)
{
    // All three are fetched on the first call, whatever its key size. A failed fetch stays null
    // for the life of the process, and Create then refuses that size.
    static const std::unique_ptr<EVP_CIPHER, CipherFree> aes128(
        EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr));
    static const std::unique_ptr<EVP_CIPHER, CipherFree> aes192(
        EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr));
    static const std::unique_ptr<EVP_CIPHER, CipherFree> aes256(
        EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    switch (keySize) {
    case 16:
        return aes128.get();
    case 24:
        return aes192.get();
    case 32:
        return aes256.get();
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

AesCbc::AesCbc(size_t keySize, std::unique_ptr<Context> context)
    : mKeySize(keySize)
    , mContext(std::move(context))
{
}

AesCbc::AesCbc(AesCbc&&) noexcept = default;
AesCbc& AesCbc::operator=(AesCbc&&) noexcept = default;
AesCbc::~AesCbc() = default;

std::optional<AesCbc> AesCbc::Create(std::span<const uint8_t> key)
{
    const EVP_CIPHER* cipher = CipherFor(key.size());
    if (!cipher)
        return std::nullopt;
    auto context = std::make_unique<Context>();
    if (!context->enc || !context->dec)
        return std::nullopt;
    // The IV is left null because Run supplies one per call.
    if (EVP_CipherInit_ex2(context->enc, cipher, key.data(), nullptr, 1, nullptr) != 1
        || EVP_CipherInit_ex2(context->dec, cipher, key.data(), nullptr, 0, nullptr) != 1)
        return std::nullopt;
    return AesCbc(key.size(), std::move(context));
}

std::optional<size_t> AesCbc::Run(bool encrypt, std::span<const uint8_t> iv, std::span<const uint8_t> data,
    bool pkcs7, std::span<uint8_t> out) const
{
    // A moved-from object has no context and is turned away here. The spare block is room OpenSSL
    // may need beyond the input length.
    if (iv.size() != kBlockSize || !mContext || out.size() < data.size() + kBlockSize)
        return std::nullopt;
    EVP_CIPHER_CTX* ctx = encrypt ? mContext->enc : mContext->dec;
    int& padding = encrypt ? mContext->encPadding : mContext->decPadding;
    // Only the IV is new; the key schedule stays in the context.
    if (EVP_CipherInit_ex2(ctx, nullptr, nullptr, iv.data(), encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    if (padding != (pkcs7 ? 1 : 0)) {
        EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0);
        padding = pkcs7 ? 1 : 0;
    }
    int written = 0;
    int finalWritten = 0;
    // With PKCS7, encrypting 20 bytes writes 16 in the update and 16 in the final step. Decrypting
    // those 32 writes 16, holds back the last block, then checks its padding and writes the other
    // 4.
    const bool ok
        = EVP_CipherUpdate(ctx, out.data(), &written, data.data(), static_cast<int>(data.size())) == 1
        && EVP_CipherFinal_ex(ctx, out.data() + written, &finalWritten) == 1;
    if (!ok) {
        // The update may already have written plain text before the final step rejects the
        // padding, so the whole buffer is wiped.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    return static_cast<size_t>(written + finalWritten);
}

std::optional<size_t> AesCbc::EncryptTo(std::span<const uint8_t> iv, std::span<const uint8_t> data,
    AesPadding padding, std::span<uint8_t> out) const
{
    // OpenSSL takes and returns lengths as int; two blocks of headroom keep the padded total
    // within that range.
    if (data.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return std::nullopt;
    switch (padding) {
    case AesPadding::PKCS7:
        return Run(true, iv, data, true, out);
    case AesPadding::None:
        if (data.size() % kBlockSize != 0)
            return std::nullopt;
        return Run(true, iv, data, false, out);
    case AesPadding::Zeros: {
        // Whole blocks need no copy. Otherwise the size is rounded up: 20 bytes become (20 / 16 +
        // 1) * 16 = 32, the last 12 of them zero.
        if (data.size() % kBlockSize == 0)
            return Run(true, iv, data, false, out);
        WipedBuffer padded;
        padded.bytes.assign(data.begin(), data.end());
        padded.bytes.resize((data.size() / kBlockSize + 1) * kBlockSize, 0);
        return Run(true, iv, padded.bytes, false, out);
    }
    }
    // Reached only with a value outside the enum.
    return std::nullopt;
}

std::optional<size_t> AesCbc::DecryptTo(std::span<const uint8_t> iv, std::span<const uint8_t> data,
    AesPadding padding, std::span<uint8_t> out) const
{
    if (data.size() % kBlockSize != 0 || data.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return std::nullopt;
    // PKCS7 adds at least one byte, so even an empty text encrypts to a full block and empty input
    // cannot be valid.
    if (padding == AesPadding::PKCS7 && data.empty())
        return std::nullopt;
    return Run(false, iv, data, padding == AesPadding::PKCS7, out);
}

std::optional<std::vector<uint8_t>> AesCbc::Encrypt(
    std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const
{
    if (data.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return std::nullopt;
    WipedBuffer out;
    // Zero padding can add 15 bytes and Run wants 16 more: 1 byte of data is padded to 16 and
    // needs 32, and this gives 33.
    out.bytes.resize(data.size() + 2 * kBlockSize);
    const auto size = EncryptTo(iv, data, padding, out.bytes);
    if (!size)
        return std::nullopt;
    out.bytes.resize(*size);
    // The exchange leaves the buffer empty, so its destructor does not wipe the result being
    // returned.
    return std::exchange(out.bytes, {});
}

std::optional<std::vector<uint8_t>> AesCbc::Decrypt(
    std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const
{
    if (data.size() > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return std::nullopt;
    WipedBuffer out;
    // Decryption makes no padded copy, so the one spare block Run asks for is enough.
    out.bytes.resize(data.size() + kBlockSize);
    const auto size = DecryptTo(iv, data, padding, out.bytes);
    if (!size)
        return std::nullopt;
    out.bytes.resize(*size);
    return std::exchange(out.bytes, {});
}

} // namespace kwo::platform
