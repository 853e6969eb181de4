// The page ("Bedienung") where the simplified login is switched on or off.
// Switching it on takes the administrator password once: it is checked
// against the stored one and, if right, kept for the automatic login.
// Switching it off removes the kept password. The page shows one of three
// situations: toggle off (field locked, apply removes a kept password),
// toggle on with a kept password (field locked, apply changes nothing),
// toggle on without one (field open, apply checks and stores).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "screens/account/LoginTexts.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <string>
#include <string_view>

namespace kwo {

class SimplifiedLoginPageScript : public platform::Behaviour<SimplifiedLoginPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Toggle> SimplifiedLoginButton;
    platform::Ref<platform::InputField> Password;
    platform::Ref<platform::Text> Error;
    platform::Ref<platform::Button> ApplyButton;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcPageHeader = "Bedienung";
    inline static const std::string& mcPleaseWait = login_texts::mcPleaseWait;
    inline static const std::string& mcInvalidPassword = login_texts::mcInvalidPassword;
    inline static const std::string mcFailed = "Fehlgeschlagen!";

    SimplifiedLoginPageScript();

    static void RegisterMessages(platform::MessageTable<SimplifiedLoginPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnValueChanged(std::string_view text);
    void OnApplyButton();
    void OnCancelButton();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(SimplifiedLoginPageScript, platform::Component, SimplifiedLoginButton, Password, Error,
        ApplyButton, CancelButton)

private:
    CorRunner OnApplyButtonCoR();
    void SetControlsInteractable(bool interactable);

    OwnedScheduler mCors;
    platform::Connection mValueChangedConnection;
    platform::Connection mApplyConnection;
    platform::Connection mCancelConnection;
};

} // namespace kwo
