// AES in CBC mode over OpenSSL, for callers that encrypt many short texts.
//
// An AesCbc holds one key (16, 24 or 32 bytes select AES-128/192/256) in
// one OpenSSL context per direction, set up with the key once; a call only
// resets the IV, so thousands of small encryptions pay for neither a cipher
// fetch nor a key schedule each. The key exists only as the contexts' key
// schedule, cleansed when the object dies, and every plain-text temporary
// made here is wiped; the
// plain text returned by Decrypt belongs to the caller, who wipes it when it
// is a secret. One object must not be used by two threads at once.
//
// Padding:
//   PKCS7 - standard; Decrypt rejects a wrong padding (nullopt).
//   Zeros - Encrypt appends zero bytes up to the next whole block, nothing
//           when the data already fills whole blocks (so empty data gives
//           empty output). Decrypt strips nothing: zero padding cannot tell a
//           trailing zero byte of the data from a pad byte, so the caller,
//           who knows the data's form, trims if it wants to.
//   None  - data must be a whole number of blocks, else nullopt.
#pragma once

#include "platform/base/Secret.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kwo::platform {

enum class AesPadding { PKCS7, Zeros, None };

class AesCbc {
public:
    static constexpr size_t kBlockSize = 16;

    // nullopt for a key that is not 16, 24 or 32 bytes long.
    [[nodiscard]] static std::optional<AesCbc> Create(std::span<const uint8_t> key);

    AesCbc(AesCbc&&) noexcept;
    AesCbc& operator=(AesCbc&&) noexcept;
    ~AesCbc();

    size_t KeySize() const { return mKeySize; }

    // The IV must be 16 bytes. nullopt on a wrong IV, a data length the
    // padding cannot handle, or an OpenSSL failure.
    [[nodiscard]] std::optional<std::vector<uint8_t>> Encrypt(
        std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const;
    [[nodiscard]] std::optional<std::vector<uint8_t>> Decrypt(
        std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const;

    // The same into a caller's buffer of at least data.size() + 2 * kBlockSize
    // bytes, for callers that keep short texts off the heap: the number of
    // bytes written, or nullopt as above (a short buffer included).
    [[nodiscard]] std::optional<size_t> EncryptTo(std::span<const uint8_t> iv, std::span<const uint8_t> data,
        AesPadding padding, std::span<uint8_t> out) const;
    [[nodiscard]] std::optional<size_t> DecryptTo(std::span<const uint8_t> iv, std::span<const uint8_t> data,
        AesPadding padding, std::span<uint8_t> out) const;

private:
    struct Context;
    AesCbc(size_t keySize, std::unique_ptr<Context> context);
    std::optional<size_t> Run(bool encrypt, std::span<const uint8_t> iv, std::span<const uint8_t> data,
        bool pkcs7, std::span<uint8_t> out) const;

    size_t mKeySize;
    std::unique_ptr<Context> mContext;
};

} // namespace kwo::platform
