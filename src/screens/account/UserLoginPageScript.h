// The user login page, shown after a successful administrator login and
// after every user logout. The typed daily password goes to the session
// controller when the user finishes editing the field; LoginCoR shows
// "Bitte warten!" for two frames first, since the check blocks the main
// thread for the key derivation. After the third wrong password in a row
// the controller itself returns to the administrator login.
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

class UserLoginPageScript : public platform::Behaviour<UserLoginPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> Password;
    platform::Ref<platform::Text> Error;
    // Locked together with the field, so it never looks ready while the field is not.
    platform::Ref<platform::Button> LoginButton;

    inline static const std::string mcPageHeader = "Anmeldung";

    UserLoginPageScript();
    ~UserLoginPageScript() override;

    static void RegisterMessages(platform::MessageTable<UserLoginPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnEndEdit(std::string_view text);
    void OnValueChanged(std::string_view text);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(UserLoginPageScript, platform::Component, Password, Error, LoginButton)

private:
    CorRunner LoginCoR(std::shared_ptr<platform::SecretString> passwordString);

    CorsPtr mCors;
    platform::Connection mEndEditConnection;
    platform::Connection mValueChangedConnection;
};

} // namespace kwo
