/*
 * Takes the typed password from the input field and hands it to a check that runs as a coroutine
 * on the page's own scheduler. Awake connects the field's two signals: the end of an edit starts
 * LoginCoR, and a change of the text hides the last error. Update drives the scheduler, and
 * OnDestroy cuts the signals before it disposes that scheduler. Activation through the page switch
 * resets header, error, lock and focus.
 */
#include "screens/account/UserLoginPageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "screens/account/MessageLabel.h"
#include "screens/account/PasswordCheckTask.h"
#include "session/MainScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

UserLoginPageScript::UserLoginPageScript()
    : mCors(CoroutineScheduler::Create())
{
}

UserLoginPageScript::~UserLoginPageScript()
{
    // OnDestroy disposes the scheduler but keeps the pointer, so after a normal teardown this is a
    // second Dispose; it is the only one if OnDestroy never ran.
    if (mCors)
        mCors->Dispose();
}

void UserLoginPageScript::RegisterMessages(platform::MessageTable<UserLoginPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &UserLoginPageScript::OnPageSwitchAwake);
}

void UserLoginPageScript::Awake()
{
    if (!Password)
        return;
    const Ref<UserLoginPageScript> self(this);
    mEndEditConnection = platform::ConnectTo(Password->OnEndEdit(), self, &UserLoginPageScript::OnEndEdit);
    mValueChangedConnection
        = platform::ConnectTo(Password->OnValueChanged(), self, &UserLoginPageScript::OnValueChanged);
}

void UserLoginPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (!pss)
        return;
    pss->AddActivatePageCallback(Ref<platform::GameObject>(&GetGameObject()),
        OnPageSwitchCallback::Bind(Ref<UserLoginPageScript>(this), &UserLoginPageScript::OnPageActive));
}

void UserLoginPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    message_label::Hide(Error);
    // Unlocked before the field is activated below, so the focus goes to a field that accepts
    // input.
    PasswordCheckTask::SetLocked(Password, LoginButton, false);
    // Typing goes straight into the field.
    if (Password)
        Password->ActivateInputField();
}

void UserLoginPageScript::OnEndEdit(std::string_view text)
{
    // The view is only good for this call, while the check can run on over later frames; the
    // shared pointer travels with the bound coroutine and keeps the password object alive for it.
    auto password = std::make_shared<platform::SecretString>(text);
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<UserLoginPageScript>(this), &UserLoginPageScript::LoginCoR, std::move(password)));
}

void UserLoginPageScript::OnValueChanged(std::string_view)
{
    message_label::Hide(Error);
}

void UserLoginPageScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void UserLoginPageScript::OnDisable()
{
    // Empties the field whenever the page is disabled, so the next showing does not start with the
    // old password.
    if (Password)
        Password->SetText("");
}

void UserLoginPageScript::OnDestroy()
{
    mEndEditConnection.Disconnect();
    mValueChangedConnection.Disconnect();
    mCors->Dispose();
}

// Not a coroutine itself: it returns the runner of the shared password task, set up with this
// page's controls and the user login as its check.
CorRunner UserLoginPageScript::LoginCoR(std::shared_ptr<platform::SecretString> passwordString)
{
    return PasswordCheckTask::Run({.mBusyName = "LoginCoR",
                                      .mField = Password,
                                      .mButton = LoginButton,
                                      .mError = Error,
                                      .mCheck = &MainScript::UserLogin},
        std::move(passwordString));
}

} // namespace kwo
