/*
 * Takes the ready-made login page from page_frame and adds the script that drives it, handing over
 * the field, error label and button that the frame created.
 */
#include "app/scene/AdminLoginPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "screens/account/AdminLoginPageScript.h"
#include "session/PageNames.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

Ref<GameObject> BuildAdminLoginPage(Ref<GameObject> parent)
{
    // The hint and the password label go in as IDS_ tokens, not as readable text.
    const page_frame::LoginPage login = page_frame::CreateLoginPage(
        parent, std::string(page_names::AdminLoginPage), "IDS_AdminLoginHint", "IDS_AdminPassword");
    auto* script = login.mPage->AddComponent<AdminLoginPageScript>();
    script->PasswordField = login.mField;
    script->Error = login.mError;
    script->LoginButton = login.mButton;
    return login.mPage;
}

} // namespace kwo
