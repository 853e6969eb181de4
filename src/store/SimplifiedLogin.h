// The stored administrator password of the simplified login.
//
// With it the administrator login page logs in by itself and only the user
// password is typed. The password is kept under "SimplifiedPassword" as the
// Base64 AES-256-CBC (zero IV, PKCS#7) cipher text of its UTF-8 bytes; the
// key is scrypt of the installation's passphrase and salt
// (SimplifiedLoginSettings), so it can be read before anyone logs in. Each
// SetPassword and GetPassword costs one scrypt run. While the installation's
// settings are unavailable (SimplifiedLoginSettings::IsAvailable), nothing is
// stored, read or reported as stored. Main thread only.
#pragma once

#include "platform/base/Secret.h"
#include "platform/crypto/Aes.h"
#include "store/AesManager.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kwo {

class SimplifiedLogin {
public:
    inline static const std::string SimplifiedLoginKey = "SimplifiedPassword";

    static bool IsPassword();
    // Stores the password (the caller has checked it); false when the key
    // cannot be derived or the cipher built, and then nothing is stored.
    [[nodiscard]] static bool SetPassword(std::string_view password);
    // "" when nothing is stored or it cannot be decrypted.
    [[nodiscard]] static platform::SecretString GetPassword();
    static void ResetPassword();

    // Uses the key bytes unchanged; null unless they make a cipher of
    // exactly keySize bits.
    [[nodiscard]] static std::unique_ptr<AesManager> CreateAesManager(
        std::optional<std::span<const uint8_t>> key, int keySize, platform::AesPadding paddingMode);

private:
    static std::unique_ptr<AesManager> BuildCipher();
};

} // namespace kwo
