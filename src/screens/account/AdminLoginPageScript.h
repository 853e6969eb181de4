// The administrator login page: the first page after start-up once both
// passwords exist. The typed password is taken when the user finishes
// editing the field and handed to the session controller by LoginCoR, which
// first shows "Bitte warten!" and lets two frames pass so the message is on
// screen before the key derivation blocks the main thread. While the
// administrator password is locked out the field stays disabled.
//
// With a stored simplified password the page logs in by itself as soon as
// its slide-in has ended. Every time the page becomes active the master
// cipher is dropped, so nothing stays unlocked behind the login.
#pragma once

#include "platform/base/Secret.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "ui/Forward.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo {

class AdminLoginPageScript : public platform::Behaviour<AdminLoginPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> PasswordField;
    platform::Ref<platform::Text> Error;
    // Locked together with the field, so it never looks ready while the field is not.
    platform::Ref<platform::Button> LoginButton;

    inline static const std::string mcPageHeader = "Anmeldung";

    AdminLoginPageScript();
    ~AdminLoginPageScript() override;

    static void RegisterMessages(platform::MessageTable<AdminLoginPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnPageSwitchedActive(PageSwitchScript& pageSwitch);
    void OnEndEdit(std::string_view text);
    void OnValueChanged(std::string_view text);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(AdminLoginPageScript, platform::Component, PasswordField, Error, LoginButton)

private:
    // The password travels in a shared holder so that it is wiped as soon
    // as the check has used it, and at the latest when the task is dropped.
    CorRunner LoginCoR(std::shared_ptr<platform::SecretString> passwordString);

    CorsPtr mCors;
    platform::Connection mEndEditConnection;
    platform::Connection mValueChangedConnection;
};

} // namespace kwo
