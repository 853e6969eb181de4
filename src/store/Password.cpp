#include "store/Password.h"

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

    // The verifier does not depend on the master key, so it is derived
    // before the master key is changed: a failing derivation must not leave
    // the store re-encrypted under a key whose password entry never arrives.
    std::string salt2 = Crypt::GetRandomStringBase64(mcSaltLength);
    SecretString verifier = Crypt::GetPasswordKeyBase64(password, salt2);
    if (verifier.empty())
        throw std::invalid_argument(mcInvalidMessage);

    if (!InitCrypt(password, InstallMode::NewKey))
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
    if (msCurrentMasterPasswordId == mIdentity && Crypt::IsInitialized())
        return true;

    const auto key = GetCryptKey(password);
    bool installed = false;
    // A check only ever replaces the cipher: re-encrypting the whole store
    // under a key derived from a typed (possibly wrong) password would lose
    // it. The right password derives the very key already installed.
    if (mode == InstallMode::NewKey && Crypt::IsInitialized())
        installed = Crypt::ChangeKey(key);
    else
        installed = Crypt::Init(key);
    msCurrentMasterPasswordId = mIdentity;
    return installed;
}

std::optional<SecretBytes> Password::GetCryptKey(std::string_view password)
{
    if (password.empty())
        return std::nullopt;
    if (mPasswordKeySalt1.empty())
        mPasswordKeySalt1 = Crypt::GetRandomStringBase64(mcSaltLength);
    return Crypt::GetPasswordKey(password, mPasswordKeySalt1);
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
    if (password.empty() || !InitCrypt(password, InstallMode::CheckOnly))
        return false;
    const SecretString computed = Crypt::GetPasswordKeyBase64(password, mPasswordKeySalt2);
    const SecretString stored = PasswordKeyBase64();
    // An empty verifier on either side (damaged salt, undecryptable entry)
    // must never count as a match: "" == "" would let any password in.
    const bool equal = !computed.empty() && SameSecret(computed.View(), stored.View());
    if (mMasterPasswordFlag && !equal)
        Crypt::Dispose();
    return equal;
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
