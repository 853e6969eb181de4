// One stored password: a verifier, never the password itself.
//
// The verifier is scrypt(password, mPasswordKeySalt2) as Base64, encrypted
// with the master cipher. The master (administrator) password also carries
// mPasswordKeySalt1, under which a second scrypt run gives the master key,
// so checking the administrator password and unlocking the store are one
// step (IsEqual). Constructing a Password tests its rule and derives its
// keys; it throws std::invalid_argument("Password invalid.") when the rule
// fails or the cipher cannot be set up. Main thread only.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/base/Secret.h"
#include "platform/data/JsonSerializer.h"
#include "store/AesManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

class Password : public platform::ISerializable {
public:
    static constexpr size_t mcSaltLength = 20;
    // Base64 of a 32-byte scrypt key.
    static constexpr size_t mcVerifierLength = 44;
    inline static const std::string mcInvalidMessage = "Password invalid.";

    // An empty record, as the serializer fills it when a list is loaded.
    Password();
    Password(std::string_view passwordId, std::string_view password, std::string_view regExConditions,
        bool masterPasswordFlag);
    ~Password() override;
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;

    void Fields(platform::JsonFields& f) override;

    // False for an empty password and for a rule that does not compile.
    static bool TestPasswordConditions(std::string_view password, std::string_view regEx);

    // The password check. A wrong password leaves the master cipher as it
    // was (a logged-in session keeps its own); the right master password
    // installs the cipher its key gives, unless this object's is in place.
    bool IsEqual(std::string_view password);
    // Whether the current master cipher opens this password's verifier: for
    // the administrator password, whether the cipher in place is the one
    // its key gives (a key change needs exactly that cipher).
    bool UnlockedByCurrentCipher() const;
    const std::string& PasswordId() const { return mPasswordId; }
    bool MasterPasswordFlag() const { return mMasterPasswordFlag; }

    // Sets up the master cipher for a master password (derives and installs
    // the key unless this object already set up the current cipher); for any
    // other password only tells whether the master cipher exists.
    bool InitCrypt(std::string_view password);

    void AddCryptKeyChangeCallback();
    void RemoveCryptKeyChangeCallback();
    bool AddedCryptChangeCallbackFlag() const { return mAddedCryptChangeCallbackFlag; }
    void OnCryptKeyChangeCallback(AesManager& oldAesManager, AesManager& newAesManager);

    // Stored forms, for the list, the service tool and tests.
    const std::string& PasswordKeyBase64Encrypted() const { return mPasswordKeyBase64; }
    const std::string& PasswordKeySalt1() const { return mPasswordKeySalt1; }
    const std::string& PasswordKeySalt2() const { return mPasswordKeySalt2; }

    // Identity token of the master password object that set up the current
    // app's master cipher; -1 for none.
    static int32_t CurrentMasterPasswordId() { return msCurrentMasterPasswordId; }

private:
    enum class InstallMode { NewKey, CheckOnly };

    bool InitCrypt(std::string_view password, InstallMode mode);
    bool HoldsCurrentCipher() const;
    bool InstallMasterKey(const std::optional<platform::SecretBytes>& key, InstallMode mode);
    static platform::SecretString VerifierText(const std::optional<platform::SecretBytes>& key);
    static bool SameVerifier(const platform::SecretString& computed, const platform::SecretString& stored);
    std::optional<platform::SecretBytes> GetCryptKey(std::string_view password);
    platform::SecretString PasswordKeyBase64() const;

    std::string mPasswordKeyBase64;
    std::string mPasswordKeySalt1;
    std::string mPasswordKeySalt2;
    std::string mPasswordId;
    bool mMasterPasswordFlag = false;
    bool mAddedCryptChangeCallbackFlag = false;
    int32_t mIdentity;

    static inline platform::PerApp<int32_t, -1> msCurrentMasterPasswordId;
};

} // namespace kwo
