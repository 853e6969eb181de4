#include "screens/account/LoginPageScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "screens/account/MessageLabel.h"
#include "session/MainScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

LoginPageScript::LoginPageScript(PasswordCheckTask::Check check, bool lockoutFlag)
    : mCheck(check)
    , mLockoutFlag(lockoutFlag)
{
}

void LoginPageScript::RegisterMessages(platform::MessageTable<LoginPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &LoginPageScript::OnPageSwitchAwake);
}

void LoginPageScript::Awake()
{
    const Ref<platform::InputField> field = Field();
    if (!field)
        return;
    const Ref<LoginPageScript> self(this);
    mEndEditConnection = platform::ConnectTo(field->OnEndEdit(), self, &LoginPageScript::OnEndEdit);
    mValueChangedConnection
        = platform::ConnectTo(field->OnValueChanged(), self, &LoginPageScript::OnValueChanged);
}

void LoginPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &LoginPageScript::OnPageActive);
}

void LoginPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    message_label::Hide(Error);
    const Ref<platform::InputField> field = Field();
    PasswordCheckTask::SetLocked(field, LoginButton, false);
    // Typing goes straight into the field.
    if (field)
        field->ActivateInputField();
}

void LoginPageScript::OnEndEdit(std::string_view text)
{
    auto password = std::make_shared<platform::SecretString>(text);
    mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<LoginPageScript>(this), &LoginPageScript::LoginCoR, std::move(password)));
}

void LoginPageScript::OnValueChanged(std::string_view)
{
    message_label::Hide(Error);
}

void LoginPageScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void LoginPageScript::OnDisable()
{
    if (const Ref<platform::InputField> field = Field())
        field->SetText("");
}

void LoginPageScript::OnDestroy()
{
    mEndEditConnection.Disconnect();
    mValueChangedConnection.Disconnect();
    mCors->Dispose();
}

CorRunner LoginPageScript::LoginCoR(std::shared_ptr<platform::SecretString> passwordString)
{
    return PasswordCheckTask::Run({.mBusyName = "LoginCoR",
                                      .mField = Field(),
                                      .mButton = LoginButton,
                                      .mError = Error,
                                      .mCheck = mCheck,
                                      .mLockoutFlag = mLockoutFlag},
        std::move(passwordString));
}

} // namespace kwo
