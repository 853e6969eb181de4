#include "store/Password.h"

#include "platform/crypto/Base64.h"
#include "platform/data/Regex.h"
#include "store/Crypt.h"

#include <sodium.h>

#include <map>
#include <stdexcept>

namespace kwo {

namespace {

using platform::SecretBytes;
using platform::SecretString;

int32_t NextIdentity()
{
    static int32_t next = 0;
    if (next == INT32_MAX)
        next = 0;
    return next++;
}

// The rules are fixed texts; compiling them once keeps a password check
// from paying for PCRE2 compilation every time.
const platform::Regex* CompiledRule(std::string_view pattern)
{
    static std::map<std::string, std::optional<platform::Regex>, std::less<>> cache;
    auto found = cache.find(pattern);
    if (found == cache.end())
        found = cache.emplace(std::string(pattern), platform::Regex::Compile(pattern)).first;
    return found->second ? &*found->second : nullptr;
}

bool SameSecret(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

Password::Password()
    : mIdentity(NextIdentity())
{
}

Password::Password(std::string_view passwordId, std::string_view password, std::string_view regExConditions,
    bool masterPasswordFlag)
    : mIdentity(NextIdentity())
{
    if (!TestPasswordConditions(password, regExConditions))
        throw std::invalid_argument(mcInvalidMessage);
    mMasterPasswordFlag = masterPasswordFlag;
    if (!mMasterPasswordFlag && !Crypt::IsInitialized())
        throw std::invalid_argument(mcInvalidMessage);

    // Both keys are derived before the master key is changed: a failing
    // derivation must not leave the store re-encrypted under a key whose
    // password entry never arrives.
    std::string salt2 = Crypt::GetRandomStringBase64(mcSaltLength);
    std::optional<SecretBytes> masterKey;
    SecretString verifier;
    if (mMasterPasswordFlag) {
        mPasswordKeySalt1 = Crypt::GetRandomStringBase64(mcSaltLength);
        auto keys = Crypt::GetPasswordKeys(password, mPasswordKeySalt1, salt2);
        masterKey = std::move(keys.first);
        verifier = VerifierText(keys.second);
        if (!masterKey)
            throw std::invalid_argument(mcInvalidMessage);
    } else {
        verifier = Crypt::GetPasswordKeyBase64(password, salt2);
    }
    if (verifier.empty())
        throw std::invalid_argument(mcInvalidMessage);

    if (mMasterPasswordFlag && !InstallMasterKey(masterKey, InstallMode::NewKey))
        throw std::invalid_argument(mcInvalidMessage);

    mPasswordId = std::string(passwordId);
    mPasswordKeySalt2 = std::move(salt2);
    mPasswordKeyBase64 = Crypt::AesEncrypt(verifier.View());
    if (mPasswordKeyBase64.empty())
        throw std::invalid_argument(mcInvalidMessage);
}

Password::~Password()
{
    RemoveCryptKeyChangeCallback();
}

void Password::Fields(platform::JsonFields& f)
{
    f("mPasswordKeyBase64", mPasswordKeyBase64);
    f("mPasswordKeySalt1", mPasswordKeySalt1);
    f("mPasswordKeySalt2", mPasswordKeySalt2);
    f("mPasswordId", mPasswordId);
    f("mMasterPasswordFlag", mMasterPasswordFlag);
}

bool Password::TestPasswordConditions(std::string_view password, std::string_view regEx)
{
    if (password.empty())
        return false;
    const platform::Regex* rule = CompiledRule(regEx);
    return rule && rule->IsMatch(password);
}

bool Password::InitCrypt(std::string_view password)
{
    return InitCrypt(password, InstallMode::NewKey);
}

bool Password::InitCrypt(std::string_view password, InstallMode mode)
{
    if (!mMasterPasswordFlag)
        return Crypt::IsInitialized();
    if (HoldsCurrentCipher())
        return true;
    return InstallMasterKey(GetCryptKey(password), mode);
}

bool Password::HoldsCurrentCipher() const
{
    return msCurrentMasterPasswordId == mIdentity && Crypt::IsInitialized();
}

bool Password::InstallMasterKey(const std::optional<SecretBytes>& key, InstallMode mode)
{
    bool installed = false;
    // A check only ever replaces the cipher: re-encrypting the whole store
    // under a key derived from a typed password would lose it if the
    // password were wrong. The right password derives the key installed.
    if (mode == InstallMode::NewKey && Crypt::IsInitialized())
        installed = Crypt::ChangeKey(key);
    else
        installed = Crypt::Init(key);
    msCurrentMasterPasswordId = mIdentity;
    return installed;
}

bool Password::UnlockedByCurrentCipher() const
{
    return Crypt::IsInitialized() && PasswordKeyBase64().size() == mcVerifierLength;
}

std::optional<SecretBytes> Password::GetCryptKey(std::string_view password)
{
    if (password.empty())
        return std::nullopt;
    if (mPasswordKeySalt1.empty())
        mPasswordKeySalt1 = Crypt::GetRandomStringBase64(mcSaltLength);
    return Crypt::GetPasswordKey(password, mPasswordKeySalt1);
}

SecretString Password::VerifierText(const std::optional<SecretBytes>& key)
{
    if (!key)
        return {};
    std::string text = platform::Base64Encode(std::span<const uint8_t>(key->data(), key->size()));
    return SecretString::Take(text);
}

bool Password::SameVerifier(const SecretString& computed, const SecretString& stored)
{
    // An empty verifier on either side (damaged salt, undecryptable entry)
    // must never count as a match: "" == "" would let any password in.
    return !computed.empty() && SameSecret(computed.View(), stored.View());
}

SecretString Password::PasswordKeyBase64() const
{
    if (!Crypt::IsInitialized())
        return {};
    std::string plain = Crypt::AesDecrypt(mPasswordKeyBase64);
    return SecretString::Take(plain);
}

bool Password::IsEqual(std::string_view password)
{
    if (password.empty())
        return false;
    if (!mMasterPasswordFlag || HoldsCurrentCipher()) {
        // The cipher in place decides; a wrong password changes nothing.
        if (!Crypt::IsInitialized())
            return false;
        return SameVerifier(Crypt::GetPasswordKeyBase64(password, mPasswordKeySalt2), PasswordKeyBase64());
    }
    if (mPasswordKeySalt1.empty())
        return false;

    // The master key is tried on a cipher of its own. A wrong password must
    // not take away the cipher a logged-in administrator already holds:
    // only a key that opens the verifier is ever installed, and the key of a
    // failed attempt is wiped with the candidate.
    auto keys = Crypt::GetPasswordKeys(password, mPasswordKeySalt1, mPasswordKeySalt2);
    if (!keys.first)
        return false;
    auto candidate = Crypt::CreateAesManager(
        std::span<const uint8_t>(keys.first->data(), keys.first->size()), 256, platform::AesPadding::PKCS7);
    if (!candidate)
        return false;
    std::string opened = Crypt::AesDecrypt(mPasswordKeyBase64, candidate.get());
    const bool equal = SameVerifier(VerifierText(keys.second), SecretString::Take(opened));
    candidate->Clear();
    if (!equal)
        return false;
    return InstallMasterKey(keys.first, InstallMode::CheckOnly);
}

void Password::AddCryptKeyChangeCallback()
{
    if (mAddedCryptChangeCallbackFlag)
        return;
    Crypt::AddCryptKeyChangeCallback(
        Crypt::OnCryptKeyChangeCallback::Bind<&Password::OnCryptKeyChangeCallback>(this));
    mAddedCryptChangeCallbackFlag = true;
}

void Password::RemoveCryptKeyChangeCallback()
{
    if (!mAddedCryptChangeCallbackFlag)
        return;
    Crypt::RemoveCryptKeyChangeCallback(
        Crypt::OnCryptKeyChangeCallback::Bind<&Password::OnCryptKeyChangeCallback>(this));
    mAddedCryptChangeCallbackFlag = false;
}

void Password::OnCryptKeyChangeCallback(AesManager& oldAesManager, AesManager& newAesManager)
{
    std::string plain = Crypt::AesDecrypt(mPasswordKeyBase64, &oldAesManager);
    mPasswordKeyBase64 = Crypt::AesEncrypt(plain, &newAesManager);
    platform::Wipe(plain);
}

} // namespace kwo
