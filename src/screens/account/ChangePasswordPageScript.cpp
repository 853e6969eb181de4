#include "screens/account/ChangePasswordPageScript.h"

#include "i18n/InternationalizationScript.h"

#include "platform/base/Log.h"
#include "platform/prefs/PrefsTransaction.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "screens/account/MessageLabel.h"
#include "screens/account/SettingsPageScript.h"
#include "session/MainScript.h"
#include "session/PasswordListManagerScript.h"
#include "store/Password.h"
#include "store/PasswordListManager.h"
#include "store/SimplifiedLogin.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIBreakIfBusy.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

ChangePasswordPageScript::ChangePasswordPageScript() = default;

void ChangePasswordPageScript::RegisterMessages(platform::MessageTable<ChangePasswordPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &ChangePasswordPageScript::OnPageSwitchAwake);
}

void ChangePasswordPageScript::Awake()
{
    const Ref<ChangePasswordPageScript> self(this);
    if (NewPassword)
        mNewChangedConnection = platform::ConnectTo(
            NewPassword->OnValueChanged(), self, &ChangePasswordPageScript::OnNewPasswordChanged);
    if (RepeatPassword)
        mRepeatChangedConnection = platform::ConnectTo(
            RepeatPassword->OnValueChanged(), self, &ChangePasswordPageScript::OnRepeatPasswordChanged);
    if (NewPassword)
        mNewSubmittedConnection = platform::ConnectTo(
            NewPassword->OnSubmitted(), self, &ChangePasswordPageScript::OnNewPasswordSubmitted);
    if (RepeatPassword)
        mRepeatSubmittedConnection = platform::ConnectTo(
            RepeatPassword->OnSubmitted(), self, &ChangePasswordPageScript::OnRepeatPasswordSubmitted);
    if (ApplyButton)
        mApplyConnection
            = platform::ConnectTo(ApplyButton->OnClick(), self, &ChangePasswordPageScript::OnApplyButton);
    if (CancelButton)
        mCancelConnection
            = platform::ConnectTo(CancelButton->OnClick(), self, &ChangePasswordPageScript::OnCancelButton);
    // This loop has no end of its own; it runs until the scheduler is disposed.
    mCors->StartCoroutine(CoroutineBody::Bind(self, &ChangePasswordPageScript::PasswordCheckCoR));
}

void ChangePasswordPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &ChangePasswordPageScript::OnPageActive);
}

void ChangePasswordPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(TypeOfPassword == PasswordType::ADMIN ? mcAdminPageHeader : mcUserPageHeader);
    message_label::Hide(Error);
    // In the first-run set-up there is nothing to go back to.
    auto* passwords = PasswordListManagerScript::Instance();
    const bool exists = passwords && passwords->PasswordExists(TypeOfPassword);
    // A missing manager counts as no password yet, so Cancel is hidden then too.
    if (CancelButton)
        CancelButton->GetGameObject().SetActive(exists);
    // Typing goes straight into the first field.
    if (NewPassword)
        NewPassword->ActivateInputField();
}

// Enter in the first field applies only if the repetition already matches, as after correcting the
// first field last. Otherwise it moves on to the repetition.
void ChangePasswordPageScript::OnNewPasswordSubmitted(std::string_view)
{
    if (IsApplicable())
        OnApplyButton();
    else if (RepeatPassword)
        RepeatPassword->ActivateInputField();
}

void ChangePasswordPageScript::OnRepeatPasswordSubmitted(std::string_view)
{
    if (IsApplicable())
        OnApplyButton();
}

void ChangePasswordPageScript::OnNewPasswordChanged(std::string_view text)
{
    mNewPassword = platform::SecretString(text);
    // A new text deserves a new try: with the flag left set, the failure message would stay and
    // Apply would remain disabled.
    mChangePasswordFailedFlag = false;
}

void ChangePasswordPageScript::OnRepeatPasswordChanged(std::string_view text)
{
    mRepeatPassword = platform::SecretString(text);
    mChangePasswordFailedFlag = false;
}

// Checks nothing itself. Both submit handlers ask IsApplicable first, and the button is enabled
// only after a pass of PasswordCheckCoR that found the entry valid.
void ChangePasswordPageScript::OnApplyButton()
{
    mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<ChangePasswordPageScript>(this), &ChangePasswordPageScript::ApplyCoR));
}

void ChangePasswordPageScript::OnCancelButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void ChangePasswordPageScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void ChangePasswordPageScript::OnDestroy()
{
    // Clears both typed passwords now instead of leaving them until the object itself is
    // destroyed.
    mNewPassword.Clear();
    mRepeatPassword.Clear();
    mCors->Dispose();
}

// A type without an entry in the rules fails, so Apply stays disabled for it whatever is typed.
bool ChangePasswordPageScript::PassesRule() const
{
    const auto& rules = PasswordListManager::PasswordPropertiesDict();
    const auto rule = rules.find(TypeOfPassword);
    return rule != rules.end()
        && Password::TestPasswordConditions(mNewPassword.View(), rule->second.mRegExConditions);
}

std::string ChangePasswordPageScript::RuleDescription() const
{
    const auto& rules = PasswordListManager::PasswordPropertiesDict();
    const auto rule = rules.find(TypeOfPassword);
    std::string text = rule != rules.end()
        ? InternationalizationScript::TranslateLiteral(rule->second.mDescription)
        : std::string();
    if (TypeOfPassword == PasswordType::USER)
        text += mcUserRefusedExamples;
    return text;
}

// These are the same conditions under which PasswordCheckCoR enables the button. The two have to
// stay in step, or Enter would apply what the button refuses.
bool ChangePasswordPageScript::IsApplicable() const
{
    return PassesRule() && mNewPassword.View() == mRepeatPassword.View() && !mChangePasswordFailedFlag;
}

bool ChangePasswordPageScript::IsEditing() const
{
    return (NewPassword && NewPassword->IsFocused()) || (RepeatPassword && RepeatPassword->IsFocused());
}

// Expects that the two passwords differ, which is why a mismatch is assumed when neither field has
// the focus. During editing, with "abcd" as the new password, a repetition of "abc" is still a
// correct start and hides the message, while "abx" or "abcde" shows it.
void ChangePasswordPageScript::CheckMismatch()
{
    bool mismatch = true;
    if (IsEditing()) {
        // Typing the repetition: only a wrong character so far counts.
        const std::string_view repeat = mRepeatPassword.View();
        const std::string_view fresh = mNewPassword.View();
        mismatch
            = !repeat.empty() && !(repeat.size() <= fresh.size() && fresh.substr(0, repeat.size()) == repeat);
    }
    if (mismatch)
        message_label::Show(Error, mcMismatch);
    else
        message_label::Hide(Error);
}

CorRunner ChangePasswordPageScript::PasswordCheckCoR()
{
    for (;;) {
        bool valid = false;
        if (PassesRule()) {
            if (mNewPassword.View() != mRepeatPassword.View()) {
                // Focus may be passing from one field to the other in this
                // frame; give it a frame to land before judging.
                if (!IsEditing())
                    co_yield nullptr;
                CheckMismatch();
            } else if (mChangePasswordFailedFlag) {
                message_label::Show(Error, mcChangeFailed);
            } else {
                valid = true;
                message_label::Hide(Error);
            }
        } else {
            message_label::Show(Error, RuleDescription());
        }
        // Set at the end of a pass, from a flag that starts as false, so a broken rule, a
        // difference or a failed store each disable the button.
        if (ApplyButton)
            ApplyButton->SetInteractable(valid);
        co_yield nullptr;
    }
}

CorRunner ChangePasswordPageScript::ApplyCoR()
{
    // The busy test comes before the label or the store is touched.
    co_yield YIBreakIfBusy("ApplyCoR");

    message_label::Show(Error, mcPleaseWait);
    co_yield nullptr;
    // Shown again after each yield, because PasswordCheckCoR hides the label whenever it finds the
    // entry valid. The two yields give the message a chance to be drawn before AddPassword holds
    // up the thread.
    message_label::Show(Error);
    co_yield nullptr;
    message_label::Show(Error);

    auto* passwords = PasswordListManagerScript::Instance();
    bool simplifiedLoginWasOn = false;
    {
        // The re-encrypted records, the new entry and the removal of the
        // stale simplified password reach the file in one commit.
        platform::PrefsTransaction group;
        const bool stored = passwords && passwords->AddPassword(TypeOfPassword, mNewPassword.View());
        // The simplified login holds the old administrator password.
        simplifiedLoginWasOn
            = stored && TypeOfPassword == PasswordType::ADMIN && SimplifiedLogin::IsPassword();
        if (stored && TypeOfPassword == PasswordType::ADMIN)
            SimplifiedLogin::ResetPassword();
        if (!group.Commit())
            platform::Log::Error("Saving the settings store failed after a password change");
        // The page stays open with both texts in place. PasswordCheckCoR sees the flag on its next
        // pass and shows the failure message.
        if (!stored) {
            mChangePasswordFailedFlag = true;
            co_return;
        }
    }
    // Announced before going back, so the settings page already holds the text when it returns to
    // view.
    AnnounceChange(simplifiedLoginWasOn);
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void ChangePasswordPageScript::AnnounceChange(bool simplifiedLoginWasOn)
{
    // In the first-run set-up the way back leads to the next password page,
    // and nobody is logged in to the settings.
    auto* main = MainScript::Instance();
    auto* pss = PageSwitchScript::MainSwitcher();
    if (!main || !pss || !main->IsLoggedInSettings())
        return;
    // The text goes to the page's clone, the instance the switcher shows. If there is none, or it
    // lacks the script, the change stands and only the message is left out.
    const platform::Ref<platform::GameObject> clone = pss->GetPageClone(main->SettingsPage);
    auto* settings = clone ? clone->GetComponent<SettingsPageScript>() : nullptr;
    if (!settings)
        return;
    std::string text = InternationalizationScript::TranslateLiteral(
        TypeOfPassword == PasswordType::ADMIN ? mcAdminChanged : mcUserChanged);
    if (simplifiedLoginWasOn)
        text += "\n" + InternationalizationScript::TranslateLiteral(mcSimplifiedLoginOff);
    settings->AnnounceOnReturn(std::move(text));
}

} // namespace kwo
