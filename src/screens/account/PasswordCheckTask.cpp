/*
 * Carries one password attempt from locked controls to a visible outcome. Run is a coroutine that
 * owns its copy of the task, so the references and the chosen check stay valid across its yields.
 * Success and failure both unlock the controls; only a failure goes on to select the text for
 * another try.
 */
#include "screens/account/PasswordCheckTask.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "screens/account/LoginTexts.h"
#include "screens/account/MessageLabel.h"
#include "session/MainScript.h"
#include "tasks/YIBreakIfBusy.h"
#include "tasks/YIWaitForSecondsRealTime.h"

namespace kwo {

void PasswordCheckTask::SetLocked(const platform::Ref<platform::InputField>& field,
    const platform::Ref<platform::Button>& button, bool locked)
{
    if (field)
        field->SetInteractable(!locked);
    if (button)
        button->SetInteractable(!locked);
}

void PasswordCheckTask::SelectForRetry(const platform::Ref<platform::InputField>& field)
{
    if (!field || !field->IsInteractable())
        return;
    platform::EventSystem* es = platform::EventSystem::Current();
    const platform::Ref<platform::GameObject> selected = es ? es->SelectedGameObject() : nullptr;
    // Nothing selected, or the field itself, lets the selection go ahead; any other selected
    // object keeps the keyboard.
    if (selected && selected.Get() != &field->GetGameObject())
        return;
    field->ActivateInputField();
    field->SelectAll();
}

CorRunner PasswordCheckTask::Run(PasswordCheckTask task, std::shared_ptr<platform::SecretString> password)
{
    // Taken before anything is locked, so a check that ends here leaves the running one's controls
    // alone.
    co_yield YIBreakIfBusy(task.mBusyName);

    SetLocked(task.mField, task.mButton, true);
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
        SetLocked(task.mField, task.mButton, false);
        if (task.mHideOnSuccess)
            task.mHideOnSuccess->SetActive(false);
        co_return;
    }

    if (task.mLockoutFlag) {
        message_label::Show(task.mError,
            result == LoginResultType::FAILED_WAIT ? login_texts::mcInvalidPasswordWait
                                                   : login_texts::mcInvalidPassword);
        // The controller is fetched anew each frame, so the wait also ends when it is gone.
        while ((main = MainScript::Instance()) && main->IsAdminLoginWait())
            co_yield nullptr;
    }
    // The label is still visible from the wait message, so changing the text is enough; after a
    // lockout this drops the waiting hint.
    message_label::SetText(task.mError, login_texts::mcInvalidPassword);
    SetLocked(task.mField, task.mButton, false);
    // Must follow the unlocking, because a field that is not interactable is refused.
    SelectForRetry(task.mField);
}

} // namespace kwo
