#include "screens/account/AdminPasswordPanelScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "screens/account/MessageLabel.h"
#include "screens/account/PasswordCheckTask.h"
#include "session/MainScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"

namespace kwo {

using platform::Ref;

AdminPasswordPanelScript::~AdminPasswordPanelScript()
{
    DisposeCors();
}

void AdminPasswordPanelScript::Awake()
{
    const Ref<AdminPasswordPanelScript> self(this);
    if (Password) {
        mEndEditConnection
            = platform::ConnectTo(Password->OnEndEdit(), self, &AdminPasswordPanelScript::OnEndEdit);
        mValueChangedConnection = platform::ConnectTo(
            Password->OnValueChanged(), self, &AdminPasswordPanelScript::OnValueChanged);
    }
    if (CancelButton)
        mCancelConnection
            = platform::ConnectTo(CancelButton->OnClick(), self, &AdminPasswordPanelScript::OnCancelButton);
}

void AdminPasswordPanelScript::OnEnable()
{
    if (!mCors)
        mCors = CoroutineScheduler::Create();
    message_label::Hide(Error);
    PasswordCheckTask::SetLocked(Password, LoginButton, false);
    // Typing goes straight into the field (and no longer to the list behind).
    if (Password)
        Password->ActivateInputField();
}

void AdminPasswordPanelScript::OnDisable()
{
    if (Password)
        Password->SetText("");
    DisposeCors();
}

void AdminPasswordPanelScript::Update()
{
    // A task may hide the panel, which disposes and drops the scheduler
    // while it is ticking; the local handle keeps it alive until it returns.
    if (const CorsPtr cors = mCors)
        cors->Update(UpdateType::NORMAL);
}

void AdminPasswordPanelScript::OnDestroy()
{
    mEndEditConnection.Disconnect();
    mValueChangedConnection.Disconnect();
    mCancelConnection.Disconnect();
    DisposeCors();
}

void AdminPasswordPanelScript::DisposeCors()
{
    if (!mCors)
        return;
    // Disposing runs the finished callbacks of the tasks; keep the
    // scheduler alive through them and forget it first.
    const CorsPtr cors = std::move(mCors);
    cors->Dispose();
}

void AdminPasswordPanelScript::OnEndEdit(std::string_view text)
{
    // A hidden panel has no check to run (the field loses its focus, and
    // so ends its edit, when the panel is hidden).
    if (!mCors || !IsActiveAndEnabled())
        return;
    auto password = std::make_shared<platform::SecretString>(text);
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<AdminPasswordPanelScript>(this), &AdminPasswordPanelScript::OnEndEditCoR, std::move(password)));
}

void AdminPasswordPanelScript::OnValueChanged(std::string_view)
{
    message_label::Hide(Error);
}

void AdminPasswordPanelScript::OnCancelButton()
{
    GetGameObject().SetActive(false);
}

CorRunner AdminPasswordPanelScript::OnEndEditCoR(std::shared_ptr<platform::SecretString> text)
{
    return PasswordCheckTask::Run(
        {.mBusyName = "OnEndEditCoR",
            .mField = Password,
            .mButton = LoginButton,
            .mError = Error,
            .mCheck = &MainScript::SettingsLogin,
            .mPauseBeforeCheck = mcCheckDelay,
            .mLockoutFlag = true,
            // Hiding disposes this scheduler; nothing of the task runs after it.
            .mHideOnSuccess = platform::Ref<platform::GameObject>(&GetGameObject())},
        std::move(text));
}

} // namespace kwo
