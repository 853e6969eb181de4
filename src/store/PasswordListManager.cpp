#include "store/PasswordListManager.h"

#include "platform/base/Log.h"
#include "platform/prefs/PrefsTransaction.h"

#include <stdexcept>

namespace kwo {

const std::map<PasswordType, PasswordListManager::PasswordProperties>&
PasswordListManager::PasswordPropertiesDict()
{
    static const std::map<PasswordType, PasswordProperties> properties = {
        {PasswordType::USER,
            {R"(^(?!0123)(?!1234)(?!2345)(?!3456)(?!4567)(?!5678)(?!6789)(?!7890)(?!.*(.)\1{3}).{4,}$)",
                "Länge > 3", false}},
        {PasswordType::ADMIN,
            {R"(^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{8,}$)", "[0-9][A-Z][a-z] Länge > 7", true}},
    };
    return properties;
}

PasswordListManager::PasswordListManager()
    : mPasswordList(PasswordList::Load(mcPasswordListId))
{
}

PasswordListManager::~PasswordListManager()
{
    mPasswordList->Dispose();
}

std::shared_ptr<Password> PasswordListManager::GetPassword(PasswordType passwordType) const
{
    return mPasswordList->GetPassword(PasswordTypeName(passwordType));
}

bool PasswordListManager::PasswordExists(PasswordType passwordType) const
{
    return GetPassword(passwordType) != nullptr;
}

bool PasswordListManager::TestPasswordConditions(PasswordType passwordType, std::string_view password) const
{
    return Password::TestPasswordConditions(
        password, PasswordPropertiesDict().at(passwordType).mRegExConditions);
}

const std::string& PasswordListManager::GetPasswordTypeDescription(PasswordType passwordType) const
{
    return PasswordPropertiesDict().at(passwordType).mDescription;
}

std::shared_ptr<Password> PasswordListManager::AddPassword(
    PasswordType passwordType, std::string_view passwordString)
{
    const auto& properties = PasswordPropertiesDict().at(passwordType);
    // A new administrator password re-encrypts every record and then
    // replaces its own entry; saved apart, a kill in between would leave the
    // records under a key that no stored password derives.
    platform::PrefsTransaction group;
    std::shared_ptr<Password> password;
    // Replacing the master password re-keys the store from the cipher in
    // place. Without the cipher that the stored password's key gives, the
    // new password would start a store of its own and every record and
    // verifier would stay under a key that no password derives any more.
    const auto current = properties.mMasterPasswordFlag ? GetPassword(passwordType) : nullptr;
    if (current && !current->UnlockedByCurrentCipher()) {
        mPasswordList->Save();
        return nullptr;
    }
    try {
        password = std::make_shared<Password>(PasswordTypeName(passwordType), passwordString,
            properties.mRegExConditions, properties.mMasterPasswordFlag);
    } catch (...) {
        password = nullptr;
    }
    if (password)
        mPasswordList->AddPassword(password);
    mPasswordList->Save();
    if (!group.Commit())
        platform::Log::Error("Saving the settings store failed: " + mPasswordList->mPrefsKey);
    return password;
}

void PasswordListManager::DeletePasswordList()
{
    mPasswordList->Clear();
    mPasswordList->Save();
}

void PasswordListManager::DeleteAdminPassword()
{
    PasswordList::Delete(mcPasswordListId, PasswordTypeName(PasswordType::ADMIN));
}

void PasswordListManager::DeleteUserPassword()
{
    PasswordList::Delete(mcPasswordListId, PasswordTypeName(PasswordType::USER));
}

} // namespace kwo
