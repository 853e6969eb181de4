/*
 * Takes a complete login page from page_frame::CreateLoginPage and adds only the behaviour,
 * handing the script the field, error label and button that came back with the page.
 */
#include "app/scene/UserLoginPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "screens/account/UserLoginPageScript.h"
#include "session/PageNames.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

Ref<GameObject> BuildUserLoginPage(Ref<GameObject> parent)
{
    const page_frame::LoginPage login = page_frame::CreateLoginPage(
        parent, std::string(page_names::UserLoginPage), "IDS_UserLoginHint", "IDS_Password");
    // The script sits on the page object itself, which is also what the caller receives.
    auto* script = login.mPage->AddComponent<UserLoginPageScript>();
    script->Password = login.mField;
    script->Error = login.mError;
    script->LoginButton = login.mButton;
    return login.mPage;
}

} // namespace kwo
