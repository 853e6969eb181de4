// AES in CBC mode over OpenSSL, for callers that encrypt many short texts.
//
// An AesCbc holds one key (16, 24 or 32 bytes select AES-128/192/256) and
// keeps one OpenSSL context that is re-initialised per call, so thousands of
// small encryptions do not pay for a context allocation each. The key lives
// in a SecretBytes and every plain-text temporary made here is wiped; the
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

    size_t KeySize() const { return mKey.size(); }

    // The IV must be 16 bytes. nullopt on a wrong IV, a data length the
    // padding cannot handle, or an OpenSSL failure.
    [[nodiscard]] std::optional<std::vector<uint8_t>> Encrypt(
        std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const;
    [[nodiscard]] std::optional<std::vector<uint8_t>> Decrypt(
        std::span<const uint8_t> iv, std::span<const uint8_t> data, AesPadding padding) const;

private:
    struct Context;
    AesCbc(SecretBytes key, std::unique_ptr<Context> context);
    std::optional<std::vector<uint8_t>> Run(
        bool encrypt, std::span<const uint8_t> iv, std::span<const uint8_t> data, bool pkcs7) const;

    SecretBytes mKey;
    std::unique_ptr<Context> mContext;
};

} // namespace kwo::platform
