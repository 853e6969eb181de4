/*
 * Brings the password kept for the simplified login in line with the toggle. Apply starts a
 * coroutine on mCors, which Update drives: toggle off removes the kept password, toggle on with
 * one kept just goes back, and otherwise the typed text is compared with the stored administrator
 * password and kept if it matches. Update also decides every frame whether the field is open. The
 * wait message and the errors share the Error label, which typing hides.
 */
#include "screens/account/SimplifiedLoginPageScript.h"

#include "platform/base/Secret.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "screens/account/MessageLabel.h"
#include "screens/account/PasswordCheckTask.h"
#include "session/MainScript.h"
#include "session/PasswordListManagerScript.h"
#include "store/Password.h"
#include "store/SimplifiedLogin.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

namespace {

void GoBack()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

} // namespace

SimplifiedLoginPageScript::SimplifiedLoginPageScript() = default;

void SimplifiedLoginPageScript::RegisterMessages(platform::MessageTable<SimplifiedLoginPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &SimplifiedLoginPageScript::OnPageSwitchAwake);
}

void SimplifiedLoginPageScript::Awake()
{
    const Ref<SimplifiedLoginPageScript> self(this);
    if (Password)
        mValueChangedConnection = platform::ConnectTo(
            Password->OnValueChanged(), self, &SimplifiedLoginPageScript::OnValueChanged);
    if (ApplyButton)
        mApplyConnection
            = platform::ConnectTo(ApplyButton->OnClick(), self, &SimplifiedLoginPageScript::OnApplyButton);
    if (CancelButton)
        mCancelConnection
            = platform::ConnectTo(CancelButton->OnClick(), self, &SimplifiedLoginPageScript::OnCancelButton);
    message_label::Hide(Error);
    // Read once at Awake; later activations leave the toggle as the user set it.
    if (SimplifiedLoginButton)
        SimplifiedLoginButton->SetIsOn(SimplifiedLogin::IsPassword());
}

void SimplifiedLoginPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &SimplifiedLoginPageScript::OnPageActive);
}

void SimplifiedLoginPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
}

void SimplifiedLoginPageScript::OnValueChanged(std::string_view)
{
    message_label::Hide(Error);
}

void SimplifiedLoginPageScript::OnApplyButton()
{
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<SimplifiedLoginPageScript>(this), &SimplifiedLoginPageScript::OnApplyButtonCoR));
}

void SimplifiedLoginPageScript::OnCancelButton()
{
    GoBack();
}

void SimplifiedLoginPageScript::Update()
{
    // A kept password can only be removed and set anew, never edited.
    if (Password) {
        const bool toggleOn = SimplifiedLoginButton && SimplifiedLoginButton->IsOn();
        const bool toggleUsable = SimplifiedLoginButton && SimplifiedLoginButton->Interactable();
        // The toggle's own usable state doubles as the busy mark: while a check has the controls
        // locked, this keeps the field closed too. Without it, the next frame would reopen the
        // field in the middle of the check.
        Password->SetInteractable(toggleOn && toggleUsable && !SimplifiedLogin::IsPassword());
    }
    // Runs after the field rule above, so what a coroutine step run here sets on the field stands
    // until the next Update.
    mCors->Update(UpdateType::NORMAL);
}

void SimplifiedLoginPageScript::OnDestroy()
{
    mCors->Dispose();
}

void SimplifiedLoginPageScript::SetControlsInteractable(bool interactable)
{
    if (SimplifiedLoginButton)
        SimplifiedLoginButton->SetInteractable(interactable);
    if (ApplyButton)
        ApplyButton->SetInteractable(interactable);
    if (CancelButton)
        CancelButton->SetInteractable(interactable);
}

CorRunner SimplifiedLoginPageScript::OnApplyButtonCoR()
{
    const bool toggleOn = SimplifiedLoginButton && SimplifiedLoginButton->IsOn();
    if (!toggleOn) {
        SimplifiedLogin::ResetPassword();
        GoBack();
        SetControlsInteractable(true);
        co_return;
    }
    // With a password already kept the field is locked, so there is nothing to check and its text
    // is not read.
    if (SimplifiedLogin::IsPassword()) {
        GoBack();
        SetControlsInteractable(true);
        co_return;
    }

    message_label::Show(Error, mcPleaseWait);
    if (Password)
        Password->SetInteractable(false);
    // Locking the apply button keeps a second click from starting another check during the two
    // frames below, and locking the toggle makes Update hold the field closed.
    SetControlsInteractable(false);
    // Two frames pass so that the wait message and the locked controls can be drawn before the
    // check runs in one go.
    co_yield nullptr;
    co_yield nullptr;

    // Taken as typed: the kept password must be the administrator password exactly.
    const platform::SecretString typed(Password ? std::string_view(Password->GetText()) : std::string_view());
    auto* passwords = PasswordListManagerScript::Instance();
    const auto admin = passwords ? passwords->GetPassword(PasswordType::ADMIN) : nullptr;
    // A missing password manager or a missing administrator password counts as wrong, so nothing
    // is kept unless a real comparison succeeded.
    const bool wrong = !admin || !admin->IsEqual(typed.View());
    // Three outcomes: no match shows the invalid password text, a match that is stored goes back,
    // and a match that cannot be stored shows mcFailed. Changing the text is enough, because Show
    // has already made the label visible.
    if (wrong)
        message_label::SetText(Error, mcInvalidPassword);
    else if (SimplifiedLogin::SetPassword(typed.View()))
        GoBack();
    else
        message_label::SetText(Error, mcFailed);

    SetControlsInteractable(true);
    // Update would open the field only on its next run; it is opened here so that it can take the
    // keyboard at once. After a failed store the text is not selected, since it was right.
    if (wrong && Password) {
        // As on the login pages: the next typing replaces the wrong text.
        // The field is open again by the page's own rule (toggle on, none stored).
        Password->SetInteractable(true);
        PasswordCheckTask::SelectForRetry(Password);
    }
}

} // namespace kwo
