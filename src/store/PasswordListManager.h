// Owner of the app's password list for the whole run, and the two
// password rules.
//
// Loads "MZ7CG" + "PasswordList" when created and disposes it when
// destroyed; every change is saved at once. AddPassword turns every
// construction failure of a Password into a null result. The scene
// component of the app wraps one instance of this class.
#pragma once

#include "store/PasswordList.h"
#include "store/PasswordType.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kwo {

class PasswordListManager {
public:
    struct PasswordProperties {
        std::string mRegExConditions;
        std::string mDescription;
        bool mMasterPasswordFlag = false;
    };

    inline static const std::string mcPasswordListId = "MZ7CG";

    PasswordListManager();
    ~PasswordListManager();
    PasswordListManager(const PasswordListManager&) = delete;
    PasswordListManager& operator=(const PasswordListManager&) = delete;

    std::shared_ptr<Password> GetPassword(PasswordType passwordType) const;
    bool PasswordExists(PasswordType passwordType) const;
    bool TestPasswordConditions(PasswordType passwordType, std::string_view password) const;
    const std::string& GetPasswordTypeDescription(PasswordType passwordType) const;
    // Null when the password breaks its rule or the cipher cannot be set
    // up; the list is saved in either case.
    std::shared_ptr<Password> AddPassword(PasswordType passwordType, std::string_view passwordString);
    void DeletePasswordList();
    void DeleteAdminPassword();
    void DeleteUserPassword();

    static const std::map<PasswordType, PasswordProperties>& PasswordPropertiesDict();
    PasswordList& List() { return *mPasswordList; }

private:
    std::unique_ptr<PasswordList> mPasswordList;
};

} // namespace kwo
