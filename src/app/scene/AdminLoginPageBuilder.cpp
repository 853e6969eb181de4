#include "app/scene/AdminLoginPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Widgets.h"
#include "screens/account/AdminLoginPageScript.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;
namespace widgets = platform::widgets;

Ref<GameObject> BuildAdminLoginPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, "AdminLoginPage");
    Ref<GameObject> body = page_frame::CreateBody(page, false);
    widgets::CreateBodyText(body, "Hint", "Bitte das Administrator-Passwort eingeben.");
    platform::InputField* field = widgets::CreatePasswordField(body, "Password", "Administrator-Passwort");

    // Taking the focus off the field ends its edit, which starts the check;
    // the button itself needs no handler (a second check would count twice).
    widgets::CreatePrimaryButton(body, "LoginButton", "Anmelden");

    auto* script = page->AddComponent<AdminLoginPageScript>();
    script->PasswordField = field;
    script->Error = page_frame::ErrorLabelOf(Ref<GameObject>(&field->GetGameObject()));
    return page;
}

} // namespace kwo
