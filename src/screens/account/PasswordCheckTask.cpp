#include "screens/account/PasswordCheckTask.h"

#include "session/MainScript.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/InputField.h"
#include "screens/account/LoginTexts.h"
#include "screens/account/MessageLabel.h"
#include "tasks/YIBreakIfBusy.h"
#include "tasks/YIWaitForSecondsRealTime.h"

namespace kwo {

namespace {

void SetFieldInteractable(const platform::Ref<platform::InputField>& field, bool interactable)
{
    if (field)
        field->SetInteractable(interactable);
}

} // namespace

CorRunner PasswordCheckTask::Run(PasswordCheckTask task, std::shared_ptr<platform::SecretString> password)
{
    co_yield YIBreakIfBusy(task.mBusyName);

    SetFieldInteractable(task.mField, false);
    if (task.mPauseBeforeCheck > 0.f)
        co_yield std::make_shared<YIWaitForSecondsRealTime>(task.mPauseBeforeCheck);

    message_label::Show(task.mError, login_texts::mcPleaseWait);
    co_yield nullptr;
    co_yield nullptr;

    MainScript* main = MainScript::Instance();
    const LoginResultType result = main ? (main->*task.mCheck)(password->View()) : LoginResultType::FAILED;
    password->Clear();

    if (result == LoginResultType::SUCCEEDED) {
        message_label::Hide(task.mError);
        SetFieldInteractable(task.mField, true);
        if (task.mHideOnSuccess)
            task.mHideOnSuccess->SetActive(false);
        co_return;
    }

    if (task.mLockoutFlag) {
        message_label::Show(task.mError,
            result == LoginResultType::FAILED_WAIT ? login_texts::mcInvalidPasswordWait
                                                   : login_texts::mcInvalidPassword);
        while ((main = MainScript::Instance()) && main->IsAdminLoginWait())
            co_yield nullptr;
    }
    message_label::SetText(task.mError, login_texts::mcInvalidPassword);
    SetFieldInteractable(task.mField, true);
}

} // namespace kwo
