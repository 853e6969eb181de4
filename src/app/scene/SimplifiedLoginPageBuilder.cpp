/*
 * Builds the page from the top down, first the hint, switch and password field in the body, then
 * the button bar, and last adds the script that receives pointers to the finished widgets; no
 * input is handled here.
 */
#include "app/scene/SimplifiedLoginPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "screens/account/SimplifiedLoginPageScript.h"
#include "session/PageNames.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

Ref<GameObject> BuildSimplifiedLoginPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::SimplifiedLoginPage));
    Ref<GameObject> body = page_frame::CreateBody(page, true);
    widgets::CreateBodyText(body, "Hint", "IDS_SimplifiedLoginHint");
    platform::Toggle* toggle = widgets::CreateToggle(body, "SimplifiedLoginButton", "IDS_SimplifiedLogin");
    platform::InputField* field = widgets::CreatePasswordField(body, "Password", "IDS_AdminPassword");

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* cancel = widgets::CreateSecondaryButton(bar, "CancelButton", "IDS_Cancel");
    platform::Button* apply = widgets::CreatePrimaryButton(bar, "ApplyButton", "IDS_Apply");
    page_frame::LayOutButtonBar({cancel, apply});

    auto* script = page->AddComponent<SimplifiedLoginPageScript>();
    script->SimplifiedLoginButton = toggle;
    script->Password = field;
    // The error label is not made here but looked up through the password field's own object, so
    // the field has to exist first. The script then shows its message at the field it concerns.
    script->Error = page_frame::ErrorLabelOf(Ref<GameObject>(&field->GetGameObject()));
    script->ApplyButton = apply;
    script->CancelButton = cancel;
    return page;
}

} // namespace kwo
