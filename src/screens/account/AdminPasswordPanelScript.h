// The administrator password panel: an overlay on the device list that
// guards the settings. The device list's settings button shows it; the
// typed administrator password is checked by the session controller, which
// opens the settings on success. Hiding the panel ends a running check and
// clears the field, so a half-typed password never waits on screen.
#pragma once

#include "platform/base/Secret.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"

#include <memory>
#include <string_view>

namespace kwo {

class AdminPasswordPanelScript : public platform::Behaviour<AdminPasswordPanelScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> Password;
    platform::Ref<platform::Text> Error;
    // Locked together with the field, so it never looks ready while the field is not.
    platform::Ref<platform::Button> LoginButton;
    platform::Ref<platform::Button> CancelButton;

    // The pause before the check: the keyboard closes and the field shows
    // as disabled before the frame blocks for the key derivation.
    static constexpr float mcCheckDelay = 0.3f;

    AdminPasswordPanelScript() = default;
    ~AdminPasswordPanelScript() override;

    void OnEndEdit(std::string_view text);
    void OnValueChanged(std::string_view text);
    void OnCancelButton();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(
        AdminPasswordPanelScript, platform::Component, Password, Error, LoginButton, CancelButton)

private:
    CorRunner OnEndEditCoR(std::shared_ptr<platform::SecretString> text);
    void DisposeCors();

    CorsPtr mCors;
    platform::Connection mEndEditConnection;
    platform::Connection mValueChangedConnection;
    platform::Connection mCancelConnection;
};

} // namespace kwo
