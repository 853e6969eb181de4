// One AES-CBC cipher as the store uses it: key, IV, padding, block size 128.
//
// Crypt builds these (the master cipher, the access-code cipher) and
// SimplifiedLogin builds its own. The key lives inside the platform cipher
// and is wiped when the manager is destroyed or Clear()ed. The IV starts as
// 16 zero bytes; only the access code ever changes it.
#pragma once

#include "platform/crypto/Aes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kwo {

class AesManager {
public:
    static constexpr size_t mcBlockSize = 16;

    // Null when the platform refuses the key (wrong length, library error).
    [[nodiscard]] static std::unique_ptr<AesManager> Create(
        std::span<const uint8_t> key, platform::AesPadding padding);

    [[nodiscard]] std::optional<std::vector<uint8_t>> Encrypt(std::span<const uint8_t> plain);
    [[nodiscard]] std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> cipher);

    // Into a caller's buffer (see platform::AesCbc::EncryptTo).
    [[nodiscard]] std::optional<size_t> EncryptTo(std::span<const uint8_t> plain, std::span<uint8_t> out);
    [[nodiscard]] std::optional<size_t> DecryptTo(std::span<const uint8_t> cipher, std::span<uint8_t> out);

    void SetIv(std::span<const uint8_t, mcBlockSize> iv);
    platform::AesPadding Padding() const { return mPadding; }
    size_t KeySizeBits() const { return mKeySizeBits; }
    // Drops the key material; every later Encrypt/Decrypt fails.
    void Clear();

private:
    AesManager(platform::AesCbc aes, platform::AesPadding padding, size_t keySizeBits)
        : mAes(std::move(aes))
        , mPadding(padding)
        , mKeySizeBits(keySizeBits)
    {
    }

    std::optional<platform::AesCbc> mAes;
    platform::AesPadding mPadding;
    size_t mKeySizeBits;
    std::array<uint8_t, mcBlockSize> mIv{};
};

} // namespace kwo
