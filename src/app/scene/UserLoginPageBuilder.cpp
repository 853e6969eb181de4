#include "app/scene/UserLoginPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Widgets.h"
#include "screens/account/UserLoginPageScript.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;
namespace widgets = platform::widgets;

Ref<GameObject> BuildUserLoginPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, "UserLoginPage");
    Ref<GameObject> body = page_frame::CreateBody(page, false);
    widgets::CreateBodyText(body, "Hint", "Bitte das Benutzer-Passwort eingeben.");
    platform::InputField* field = widgets::CreatePasswordField(body, "Password", "Passwort");

    // Taking the focus off the field ends its edit, which starts the check;
    // the button itself needs no handler (a second check would count twice).
    widgets::CreatePrimaryButton(body, "LoginButton", "Anmelden");

    auto* script = page->AddComponent<UserLoginPageScript>();
    script->Password = field;
    script->Error = page_frame::ErrorLabelOf(Ref<GameObject>(&field->GetGameObject()));
    return page;
}

} // namespace kwo
