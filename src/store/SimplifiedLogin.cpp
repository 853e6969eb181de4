/*
 * Keeps one password encrypted in the settings store. SetPassword and GetPassword first check that
 * the installation settings are available, then let BuildCipher derive the key from them, use the
 * cipher for one operation and clear it at once. Because the key depends on the settings in force,
 * these must be loaded before the first call and be the same for storing and reading.
 */
#include "store/SimplifiedLogin.h"

#include "platform/base/Log.h"
#include "platform/prefs/Prefs.h"
#include "store/Crypt.h"
#include "store/SimplifiedLoginSettings.h"

namespace kwo {

std::unique_ptr<AesManager> SimplifiedLogin::CreateAesManager(
    std::optional<std::span<const uint8_t>> key, int keySize, platform::AesPadding paddingMode)
{
    if (!key)
        return nullptr;
    auto manager = AesManager::Create(*key, paddingMode);
    if (!manager) {
        platform::Log::Error("SimplifiedLogin: the AES cipher could not be created");
        return nullptr;
    }
    // Refuses a key that suits AES but has another size than asked for: 16 bytes make 128 bits and
    // fail against 256.
    if (static_cast<int>(manager->KeySizeBits()) != keySize) {
        manager->Clear();
        return nullptr;
    }
    return manager;
}

std::unique_ptr<AesManager> SimplifiedLogin::BuildCipher()
{
    const auto& settings = SimplifiedLoginSettings::Current();
    const auto key = Crypt::GetPasswordKey(settings.Password(), settings.Salt());
    if (!key)
        return nullptr;
    return CreateAesManager(
        std::span<const uint8_t>(key->data(), key->size()), 256, platform::AesPadding::PKCS7);
}

bool SimplifiedLogin::IsPassword()
{
    // Only looks for the entry without decrypting it, so true does not promise that GetPassword
    // returns a text.
    return SimplifiedLoginSettings::IsAvailable() && platform::Prefs::HasKey(SimplifiedLoginKey);
}

bool SimplifiedLogin::SetPassword(std::string_view password)
{
    if (!SimplifiedLoginSettings::IsAvailable())
        return false;
    auto cipher = BuildCipher();
    if (!cipher)
        return false;
    const std::string encrypted = Crypt::AesEncrypt(password, cipher.get());
    cipher->Clear();
    // An empty result counts as failed encryption, and the entry stored before stays as it was.
    if (encrypted.empty())
        return false;
    platform::Prefs::SetString(SimplifiedLoginKey, encrypted);
    if (!platform::Prefs::Save())
        platform::Log::Error("Saving the settings store failed: " + SimplifiedLoginKey);
    return true;
}

platform::SecretString SimplifiedLogin::GetPassword()
{
    if (!SimplifiedLoginSettings::IsAvailable())
        return {};
    auto cipher = BuildCipher();
    if (!cipher)
        return {};
    std::string plain = Crypt::AesDecrypt(platform::Prefs::GetString(SimplifiedLoginKey, ""), cipher.get());
    cipher->Clear();
    return platform::SecretString::Take(plain);
}

void SimplifiedLogin::ResetPassword()
{
    // Needs neither key nor settings, so a stored password can be removed even while the
    // simplified login is unavailable.
    platform::Prefs::DeleteKey(SimplifiedLoginKey);
    if (!platform::Prefs::Save())
        platform::Log::Error("Saving the settings store failed: " + SimplifiedLoginKey);
}

} // namespace kwo
