/*
 * One builder serves both password types: the type picks the page name and the hint, while the
 * fields, the message label and the buttons are built the same way for either. The controls are
 * then handed to one script class, which also gets the type, so two calls give two separate pages
 * that share their layout.
 */
#include "app/scene/ChangePasswordPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "screens/account/ChangePasswordPageScript.h"
#include "session/PageNames.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

Ref<GameObject> BuildChangePasswordPage(Ref<GameObject> parent, PasswordType type)
{
    // ADMIN gives ChangeAdminPasswordPage with IDS_NewAdminPasswordHint; any other type gets the
    // user page and hint.
    const bool admin = type == PasswordType::ADMIN;
    Ref<GameObject> page = page_frame::CreatePage(parent,
        std::string(admin ? page_names::ChangeAdminPasswordPage : page_names::ChangeUserPasswordPage));
    Ref<GameObject> body = page_frame::CreateBody(page, true);
    widgets::CreateBodyText(body, "Hint", admin ? "IDS_NewAdminPasswordHint" : "IDS_NewUserPasswordHint");
    // The page's one message sits under the second field; the first keeps no room for one.
    platform::InputField* fresh = widgets::CreatePasswordField(body, "NewPassword", "IDS_NewPassword", 0);
    platform::InputField* repeat = widgets::CreatePasswordField(body, "RepeatPassword", "IDS_RepeatPassword");
    // One message for both fields, directly under the second one.
    platform::Text* error = page_frame::ErrorLabelOf(Ref<GameObject>(&repeat->GetGameObject()));

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    // The name matters: the header's back arrow and the phone's back key look for it.
    platform::Button* cancel = widgets::CreateSecondaryButton(bar, "CancelButton", "IDS_Cancel");
    platform::Button* apply = widgets::CreatePrimaryButton(bar, "ApplyButton", "IDS_Apply");
    page_frame::LayOutButtonBar({cancel, apply});

    auto* script = page->AddComponent<ChangePasswordPageScript>();
    script->TypeOfPassword = type;
    script->NewPassword = fresh;
    script->RepeatPassword = repeat;
    script->Error = error;
    script->ApplyButton = apply;
    script->CancelButton = cancel;
    return page;
}

} // namespace kwo
