// The page that sets or replaces one of the two passwords; the scene holds
// one instance for the administrator and one for the user password. It is
// shown in the first-run set-up (without a cancel button) and from the
// settings.
//
// A validation loop runs every frame for the page's whole life: it checks
// the rule of the password type and the repetition, explains what is wrong
// under the fields and enables the apply button only when both are right.
// While the user types the repetition, a correct beginning is not yet a
// mismatch. Applying stores the password; for the administrator password
// the store re-encrypts every record under the new key, and the stored
// simplified login (which holds the old password) is removed.
#pragma once

#include "platform/base/Secret.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "screens/account/LoginTexts.h"
#include "store/PasswordType.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <string>
#include <string_view>

namespace kwo {

class ChangePasswordPageScript : public platform::Behaviour<ChangePasswordPageScript> {
public:
    // ---- set in the scene ----
    PasswordType TypeOfPassword = PasswordType::USER;
    platform::Ref<platform::InputField> NewPassword;
    platform::Ref<platform::InputField> RepeatPassword;
    platform::Ref<platform::Text> Error;
    platform::Ref<platform::Button> ApplyButton;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcAdminPageHeader = "Administrator";
    inline static const std::string mcUserPageHeader = "Benutzer";
    // Shown after the rule of the user password: typical refused ones, struck through.
    inline static const std::string mcUserRefusedExamples = ",<s>1111</s>,<s>1234</s>,...";
    inline static const std::string mcMismatch = "Passwörter unterschiedlich!";
    inline static const std::string mcChangeFailed = "Passwortänderung fehlgeschlagen!";
    inline static const std::string& mcPleaseWait = login_texts::mcPleaseWait;
    // What the settings page says on the way back after a change.
    inline static const std::string mcAdminChanged = "Administrator-Passwort geändert.";
    inline static const std::string mcUserChanged = "Benutzer-Passwort geändert.";
    inline static const std::string mcSimplifiedLoginOff = "Vereinfachte Anmeldung ausgeschaltet.";

    ChangePasswordPageScript();

    static void RegisterMessages(platform::MessageTable<ChangePasswordPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnNewPasswordChanged(std::string_view text);
    void OnRepeatPasswordChanged(std::string_view text);
    void OnApplyButton();
    void OnCancelButton();
    // Enter in a field: applies when the apply button would; in the first
    // field otherwise moves on to the repetition.
    void OnNewPasswordSubmitted(std::string_view text);
    void OnRepeatPasswordSubmitted(std::string_view text);

    bool ChangePasswordFailed() const { return mChangePasswordFailedFlag; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(ChangePasswordPageScript, platform::Component, TypeOfPassword, NewPassword,
        RepeatPassword, Error, ApplyButton, CancelButton)

private:
    CorRunner PasswordCheckCoR();
    CorRunner ApplyCoR();
    bool IsEditing() const;
    void CheckMismatch();
    bool PassesRule() const;
    // What the validation loop enables the apply button for.
    bool IsApplicable() const;
    // Tells the settings page (when the change came from there) what changed.
    void AnnounceChange(bool simplifiedLoginWasOn);
    std::string RuleDescription() const;

    platform::SecretString mNewPassword;
    platform::SecretString mRepeatPassword;
    bool mChangePasswordFailedFlag = false;
    OwnedScheduler mCors;
    platform::Connection mNewChangedConnection;
    platform::Connection mRepeatChangedConnection;
    platform::Connection mNewSubmittedConnection;
    platform::Connection mRepeatSubmittedConnection;
    platform::Connection mApplyConnection;
    platform::Connection mCancelConnection;
};

} // namespace kwo
