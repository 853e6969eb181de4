#include "app/scene/LoginPageBuilders.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "screens/account/AdminLoginPageScript.h"
#include "screens/account/UserLoginPageScript.h"
#include "session/PageNames.h"

#include <string_view>

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

template <class Script>
Ref<GameObject> BuildLoginPage(Ref<GameObject> parent, std::string_view name, const std::string& hint,
    const std::string& placeholder, Ref<platform::InputField> Script::*passwordField)
{
    const page_frame::LoginPage login
        = page_frame::CreateLoginPage(parent, std::string(name), hint, placeholder);
    auto* script = login.mPage->AddComponent<Script>();
    script->*passwordField = login.mField;
    script->Error = login.mError;
    script->LoginButton = login.mButton;
    return login.mPage;
}

} // namespace

Ref<GameObject> BuildAdminLoginPage(Ref<GameObject> parent)
{
    return BuildLoginPage(parent, page_names::AdminLoginPage, "IDS_AdminLoginHint", "IDS_AdminPassword",
        &AdminLoginPageScript::PasswordField);
}

Ref<GameObject> BuildUserLoginPage(Ref<GameObject> parent)
{
    return BuildLoginPage(parent, page_names::UserLoginPage, "IDS_UserLoginHint", "IDS_Password",
        &UserLoginPageScript::Password);
}

} // namespace kwo
