// Keeps the main page switcher's hidden page position one page width (plus
// a gap) to the right of the page area, so a turned phone or a wider window
// never shows a waiting page at the edge and the slide always covers the
// full width.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "ui/Forward.h"

namespace kwo {

class PageAreaScript : public platform::Behaviour<PageAreaScript> {
public:
    // ---- set in the scene ----
    platform::Ref<PageSwitchScript> Switcher;

    void LateUpdate() override;
    KWO_SCENE_FIELDS(PageAreaScript, platform::Component, Switcher)
};

} // namespace kwo
