#include "session/PasswordListManagerScript.h"

namespace kwo {

std::shared_ptr<Password> PasswordListManagerScript::GetPassword(PasswordType passwordType) const
{
    return mManager ? mManager->GetPassword(passwordType) : nullptr;
}

bool PasswordListManagerScript::PasswordExists(PasswordType passwordType) const
{
    return mManager && mManager->PasswordExists(passwordType);
}

std::shared_ptr<Password> PasswordListManagerScript::AddPassword(
    PasswordType passwordType, std::string_view passwordString)
{
    return mManager ? mManager->AddPassword(passwordType, passwordString) : nullptr;
}

void PasswordListManagerScript::DeletePasswordList()
{
    if (mManager)
        mManager->DeletePasswordList();
}

} // namespace kwo
