// What the administrator and the user login page share: the password
// typed into the page's field is taken when the user finishes editing it
// and handed to the session controller by LoginCoR, which first shows
// "Bitte warten!" and lets two frames pass so the message is on screen
// before the key derivation blocks the main thread. Typing hides the last
// error; every time the page becomes active it shows the header, an
// unlocked field with the keyboard and no error, and leaving the page
// empties the field.
#pragma once

#include "platform/base/Secret.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "screens/account/PasswordCheckTask.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo {

class LoginPageScript : public platform::Behaviour<LoginPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Text> Error;
    // Locked together with the field, so it never looks ready while the field is not.
    platform::Ref<platform::Button> LoginButton;

    inline static const std::string mcPageHeader = "Anmeldung";

    static void RegisterMessages(platform::MessageTable<LoginPageScript>& t);

    virtual void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    virtual void OnPageActive(PageSwitchScript& pss);
    void OnEndEdit(std::string_view text);
    void OnValueChanged(std::string_view text);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(LoginPageScript, platform::Component, Error, LoginButton)

protected:
    // check: the session controller's login for this page; lockoutFlag:
    // wrong passwords may lock the login for a while.
    LoginPageScript(PasswordCheckTask::Check check, bool lockoutFlag);

    // The page's password field (a scene field of the page).
    virtual platform::Ref<platform::InputField> Field() const = 0;

private:
    // The password travels in a shared holder so that it is wiped as soon
    // as the check has used it, and at the latest when the task is dropped.
    CorRunner LoginCoR(std::shared_ptr<platform::SecretString> passwordString);

    OwnedScheduler mCors;
    PasswordCheckTask::Check mCheck;
    bool mLockoutFlag;
    platform::Connection mEndEditConnection;
    platform::Connection mValueChangedConnection;
};

} // namespace kwo
