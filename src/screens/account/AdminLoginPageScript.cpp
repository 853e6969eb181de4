/*
 * Feeds one password check from two sources: the text the user has finished typing and, after the
 * slide-in, a stored simplified password. Both pass through OnEndEdit, which starts LoginCoR,
 * where MainScript::AdminLogin serves as the check. OnPageActive and OnPageSwitchedActive are
 * registered when the page switcher's awake message arrives, so that message must come before the
 * page is first activated. The coroutines advance only in Update, on a scheduler created with the
 * page.
 */
#include "screens/account/AdminLoginPageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "screens/account/MessageLabel.h"
#include "screens/account/PasswordCheckTask.h"
#include "session/MainScript.h"
#include "store/Crypt.h"
#include "store/SimplifiedLogin.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

AdminLoginPageScript::AdminLoginPageScript()
    : mCors(CoroutineScheduler::Create())
{
}

AdminLoginPageScript::~AdminLoginPageScript()
{
    if (mCors)
        mCors->Dispose();
}

void AdminLoginPageScript::RegisterMessages(platform::MessageTable<AdminLoginPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &AdminLoginPageScript::OnPageSwitchAwake);
}

void AdminLoginPageScript::Awake()
{
    // Without a field no signal is connected, but a stored password still starts the check, since
    // that path calls OnEndEdit directly.
    if (!PasswordField)
        return;
    const Ref<AdminLoginPageScript> self(this);
    mEndEditConnection
        = platform::ConnectTo(PasswordField->OnEndEdit(), self, &AdminLoginPageScript::OnEndEdit);
    mValueChangedConnection
        = platform::ConnectTo(PasswordField->OnValueChanged(), self, &AdminLoginPageScript::OnValueChanged);
}

void AdminLoginPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (!pss)
        return;
    const Ref<platform::GameObject> clone(&GetGameObject());
    const Ref<AdminLoginPageScript> self(this);
    pss->AddActivatePageCallback(
        clone, OnPageSwitchCallback::Bind(self, &AdminLoginPageScript::OnPageActive));
    pss->AddActivatePageAfterAnimationCallback(
        clone, OnPageSwitchCallback::Bind(self, &AdminLoginPageScript::OnPageSwitchedActive));
}

void AdminLoginPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    Crypt::Dispose();
    // The old message goes before the notice is shown further down; the other way round the notice
    // would vanish at once. Unlocking likewise precedes the activation, so the field is usable
    // when it gets the focus.
    message_label::Hide(Error);
    PasswordCheckTask::SetLocked(PasswordField, LoginButton, false);
    // Typing goes straight into the field.
    if (PasswordField)
        PasswordField->ActivateInputField();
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

void AdminLoginPageScript::OnEndEdit(std::string_view text)
{
    // The check can outlast this call, and with it the text that the view points to, so the
    // coroutine gets a holder of its own.
    auto password = std::make_shared<platform::SecretString>(text);
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<AdminLoginPageScript>(this), &AdminLoginPageScript::LoginCoR, std::move(password)));
}

void AdminLoginPageScript::OnValueChanged(std::string_view)
{
    message_label::Hide(Error);
}

void AdminLoginPageScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void AdminLoginPageScript::OnDisable()
{
    if (PasswordField)
        PasswordField->SetText("");
}

void AdminLoginPageScript::OnDestroy()
{
    // The signals are cut first, so no late edit can start a coroutine on the disposed scheduler.
    mEndEditConnection.Disconnect();
    mValueChangedConnection.Disconnect();
    mCors->Dispose();
}

// Not a coroutine itself: it passes on the runner of the shared task, which
// AdminPasswordPanelScript also uses with a different check.
CorRunner AdminLoginPageScript::LoginCoR(std::shared_ptr<platform::SecretString> passwordString)
{
    return PasswordCheckTask::Run({.mBusyName = "LoginCoR",
                                      .mField = PasswordField,
                                      .mButton = LoginButton,
                                      .mError = Error,
                                      .mCheck = &MainScript::AdminLogin,
                                      .mLockoutFlag = true},
        std::move(passwordString));
}

} // namespace kwo
