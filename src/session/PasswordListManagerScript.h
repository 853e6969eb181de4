// The scene component that owns the app's password list for the whole run.
//
// It makes the store's PasswordListManager when it is created (which loads
// the list from the settings store) and disposes it when destroyed; pages
// reach it as PasswordListManagerScript::Instance(). Every change is saved
// at once by the manager.
#pragma once

#include "session/ListManagerScript.h"
#include "store/PasswordListManager.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo {

class PasswordListManagerScript : public ListManagerScript<PasswordListManagerScript, PasswordListManager> {
public:
    PasswordListManagerScript() = default;

    std::shared_ptr<Password> GetPassword(PasswordType passwordType) const;
    bool PasswordExists(PasswordType passwordType) const;
    // Null when the password breaks its rule or cannot be stored.
    std::shared_ptr<Password> AddPassword(PasswordType passwordType, std::string_view passwordString);
    void DeletePasswordList();
};

} // namespace kwo
