// Shows the app's version text for 20 seconds on request (a tap on a
// control of the settings page); a second request while it shows hides it
// at once, without starting another 20 seconds.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

namespace kwo {

class VersionDisplayScript : public platform::Behaviour<VersionDisplayScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Text> Version;
    // The control whose click calls OnVisible; may be none when the scene
    // binds it otherwise.
    platform::Ref<platform::Button> VisibleButton;

    static constexpr float mcVisibleDuration = 20.0f;

    VersionDisplayScript();

    void OnVisible();
    bool IsVersionShown() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(VersionDisplayScript, platform::Component, Version, VisibleButton)

private:
    CorRunner VisibleCoR();

    OwnedScheduler mCors;
    platform::Connection mVisibleConnection;
};

} // namespace kwo
