// The settings hub's language button: a tap switches the app between
// German and English and keeps the choice in the settings store. The
// button's caption names the other language in its own words.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"

namespace kwo {

class LanguageChoiceScript : public platform::Behaviour<LanguageChoiceScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Button> ChoiceButton;

    void Awake() override;
    void OnDestroy() override;
    void OnChoice();
    KWO_SCENE_FIELDS(LanguageChoiceScript, platform::Component, ChoiceButton)

private:
    platform::Connection mClick;
};

} // namespace kwo
