#include "screens/account/AdminLoginPageScript.h"

#include "platform/scene/GameObject.h"
#include "screens/account/MessageLabel.h"
#include "session/MainScript.h"
#include "store/Crypt.h"
#include "store/SimplifiedLogin.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

AdminLoginPageScript::AdminLoginPageScript()
    : Behaviour(&MainScript::AdminLogin, true)
{
}

void AdminLoginPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    LoginPageScript::OnPageSwitchAwake(pss);
    if (!pss)
        return;
    pss->AddActivatePageAfterAnimationCallback(Ref<platform::GameObject>(&GetGameObject()),
        OnPageSwitchCallback::Bind(
            Ref<AdminLoginPageScript>(this), &AdminLoginPageScript::OnPageSwitchedActive));
}

void AdminLoginPageScript::OnPageActive(PageSwitchScript& pss)
{
    Crypt::Dispose();
    LoginPageScript::OnPageActive(pss);
    // Why the app came back here, when it was not the user's own choice.
    if (auto* main = MainScript::Instance())
        if (const std::string notice = main->TakeLoginNotice(); !notice.empty())
            message_label::Show(Error, notice);
}

void AdminLoginPageScript::OnPageSwitchedActive(PageSwitchScript&)
{
    // The pages of the session that ended are gone now; so is what they drew.
    MainScript::ForgetShownText();
    if (!SimplifiedLogin::IsPassword())
        return;
    // This local owns the characters behind View(), so it has to live until OnEndEdit has built
    // its own holder.
    const platform::SecretString stored = SimplifiedLogin::GetPassword();
    OnEndEdit(stored.View());
}

} // namespace kwo
