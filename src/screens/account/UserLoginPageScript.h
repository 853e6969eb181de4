// The user login page, shown after a successful administrator login and
// after every user logout: the typed daily password goes to the session
// controller. After the third wrong password in a row the controller
// itself returns to the administrator login.
#pragma once

#include "screens/account/LoginPageScript.h"

namespace kwo {

class UserLoginPageScript : public platform::Behaviour<UserLoginPageScript, LoginPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> Password;

    UserLoginPageScript();

    KWO_SCENE_FIELDS(UserLoginPageScript, LoginPageScript, Password)

protected:
    platform::Ref<platform::InputField> Field() const override { return Password; }
};

} // namespace kwo
