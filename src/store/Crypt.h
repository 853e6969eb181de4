// The crypto service of the store, one per app: the master cipher and the
// key-change lists belong to the current app (AppContext), so two phones in
// one process each have their own.
//
// Crypt holds the master cipher: it exists from a successful administrator
// password check (or the first administrator password) until logout, wipe,
// lock or a failed check, and every secret field of the store is encrypted
// with it. Records that belong to a list register a key-change callback;
// ChangeKey re-encrypts them all from the old cipher to the new one and then
// runs the finished callbacks, with which the lists save themselves.
//
// Besides the master cipher it offers scrypt key derivation, SHA-256,
// secure random text and the four-digit access code. Nothing here throws or
// logs a secret: failures come back as "" or none. Main thread only.
#pragma once

#include "platform/base/Secret.h"
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "store/AesManager.h"
#include "store/CryptCallback.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class Crypt {
public:
    using OnCryptKeyChangeCallback
        = CryptCallback<AesManager& /*oldAesManager*/, AesManager& /*newAesManager*/>;
    using OnCryptKeyChangeFinishedCallback = CryptCallback<>;

    // Key-derivation parameters of every password key of the store.
    static constexpr uint64_t mcScryptN = 16384;
    static constexpr uint32_t mcScryptR = 8;
    static constexpr uint32_t mcScryptP = 1;
    static constexpr size_t mcPasswordKeyLength = 32;

    // Builds a cipher from the first 16 bytes of key (a shorter key is
    // padded with zero bytes), so it is AES-128 whatever keySize asks for;
    // stored data depends on this. Null for a none key or a keySize that is
    // not an AES size; the reason goes to the platform log.
    [[nodiscard]] static std::unique_ptr<AesManager> CreateAesManager(
        std::optional<std::span<const uint8_t>> key, int keySize, platform::AesPadding paddingMode);

    // Master cipher. Init disposes first; ChangeKey re-encrypts every
    // registered record and fails (changing nothing) without a current one.
    [[nodiscard]] static bool Init(const std::optional<platform::SecretBytes>& key);
    [[nodiscard]] static bool ChangeKey(const std::optional<platform::SecretBytes>& newKey);
    static void Dispose();
    static bool IsInitialized();
    // The current master cipher, or null. For callers that encrypt many
    // fields in a row and for tests.
    static AesManager* MasterCipher();

    // Encrypted text form: Base64 of the AES-CBC cipher text of the UTF-8
    // bytes. "" for an empty input and for every failure.
    static std::string AesEncrypt(std::string_view plainText);
    static std::string AesEncrypt(std::string_view plainText, AesManager* aesManager);
    // The same text appended to `out` (nothing on a failure), for records
    // that keep their fields side by side in one block.
    static void AesEncryptAppend(std::string_view plainText, std::string& out);
    // At most the length of the text AesEncrypt gives for `plainSize` bytes.
    static constexpr size_t AesEncryptedSize(size_t plainSize)
    {
        return plainSize == 0 ? 0 : platform::Base64EncodedSize((plainSize / 16 + 1) * 16);
    }
    // "" for an empty input and every failure; bytes that are not UTF-8
    // come back with replacement characters.
    static std::string AesDecrypt(std::string_view cipherTextBase64);
    static std::string AesDecrypt(std::string_view cipherTextBase64, AesManager* aesManager);

    static void AddCryptKeyChangeCallback(const OnCryptKeyChangeCallback& callback);
    // Takes out the most recently added equal entry; absent: nothing.
    static void RemoveCryptKeyChangeCallback(const OnCryptKeyChangeCallback& callback);
    // The same for many entries in one pass over the list (a list clearing
    // thousands of records must not search the registry once per record).
    static void RemoveCryptKeyChangeCallbacks(std::span<const OnCryptKeyChangeCallback> callbacks);
    static void AddCryptKeyChangeFinishedCallback(const OnCryptKeyChangeFinishedCallback& callback);
    static void RemoveCryptKeyChangeFinishedCallback(const OnCryptKeyChangeFinishedCallback& callback);
    static size_t KeyChangeCallbackCount();

    // Password keys, hashing, random text.
    [[nodiscard]] static std::optional<platform::SecretBytes> GetPasswordKey(
        std::string_view password, std::string_view saltBase64);
    [[nodiscard]] static platform::SecretString GetPasswordKeyBase64(
        std::string_view password, std::string_view saltBase64);
    // The two keys of one password under two salts (the master key and the
    // verifier of the administrator password). They are independent, so
    // with a second core free they are derived side by side; each result is
    // none where GetPasswordKey would give none.
    struct PasswordKeyPair {
        std::optional<platform::SecretBytes> first;
        std::optional<platform::SecretBytes> second;
    };
    [[nodiscard]] static PasswordKeyPair GetPasswordKeys(
        std::string_view password, std::string_view firstSaltBase64, std::string_view secondSaltBase64);
    [[nodiscard]] static std::optional<std::array<uint8_t, 32>> GetTextHash(std::string_view text);
    static std::string GetTextHashBase64(std::string_view text);
    static std::string GetRandomStringBase64(size_t length);

    // The four-digit access code of a device for the current UTC minute;
    // "" when no code can be computed (no key, device id empty or longer
    // than one block). The id counts one byte per character (AsciiBytes).
    static std::string GetCode(std::string_view deviceId, std::span<const uint8_t> key);
    // The same for the UTC minute of utcTicks (a PIN display's own clock).
    static std::string GetCode(std::string_view deviceId, std::span<const uint8_t> key, int64_t utcTicks);
};

} // namespace kwo
