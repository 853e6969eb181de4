/*
 * Forwards password calls to an owned manager that lives from Awake to the teardown of the
 * registered instance. Without a manager, lookups give null, tests give false, the description is
 * empty and deletions do nothing, so callers need no check of their own.
 */
#include "session/PasswordListManagerScript.h"

namespace kwo {

namespace {
// Returned by reference when there is no manager, so it has to outlive the call; a local string
// would dangle.
const std::string kEmpty;
}

void PasswordListManagerScript::Awake()
{
    BaseSingletonScript::Awake();
    // Registration is settled by the base Awake, so this test must follow it; an unregistered
    // duplicate gets no manager and loads no second list.
    if (IsRegisteredInstance() && !mManager)
        mManager = std::make_unique<PasswordListManager>();
}

void PasswordListManagerScript::OnDestroy()
{
    // Read before the base teardown, which can change the registration that the test below depends
    // on.
    const bool registered = IsRegisteredInstance();
    BaseSingletonScript::OnDestroy();
    // Dependants that still hold the instance keep using the list until
    // their release; the C++ destructor disposes it then.
    if (registered && Instance() != this)
        mManager.reset();
}

std::shared_ptr<Password> PasswordListManagerScript::GetPassword(PasswordType passwordType) const
{
    return mManager ? mManager->GetPassword(passwordType) : nullptr;
}

bool PasswordListManagerScript::PasswordExists(PasswordType passwordType) const
{
    return mManager && mManager->PasswordExists(passwordType);
}

bool PasswordListManagerScript::TestPasswordConditions(
    PasswordType passwordType, std::string_view password) const
{
    return mManager && mManager->TestPasswordConditions(passwordType, password);
}

const std::string& PasswordListManagerScript::GetPasswordTypeDescription(PasswordType passwordType) const
{
    return mManager ? mManager->GetPasswordTypeDescription(passwordType) : kEmpty;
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

void PasswordListManagerScript::DeleteAdminPassword()
{
    if (mManager)
        mManager->DeleteAdminPassword();
}

void PasswordListManagerScript::DeleteUserPassword()
{
    if (mManager)
        mManager->DeleteUserPassword();
}

} // namespace kwo
