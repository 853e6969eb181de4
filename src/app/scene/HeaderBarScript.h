// The shared header bar above every page: the page title (set by the pages
// through MainScript::SetPageHeader) and a back arrow. The arrow shows while
// the current page has a way back of its own (an active, usable button
// named "BackButton" or "CancelButton") and then presses that button, so the
// page's own back rules (logouts, removed pages) always apply. The phone's
// back key does the same.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"

#include <cstdint>
#include <vector>

namespace kwo {

class HeaderBarScript : public platform::Behaviour<HeaderBarScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Button> BackArrow;
    // Moves left into the arrow's place while there is no arrow.
    platform::Ref<platform::Text> Title;

    HeaderBarScript() = default;

    // The current page's own back or cancel button, or null.
    static platform::Button* PageBackButton();
    // Presses the page's way back; false when it has none.
    static bool GoBack();

    void Awake() override;
    void LateUpdate() override;
    KWO_SCENE_FIELDS(HeaderBarScript, platform::Component, BackArrow, Title)

private:
    void ShowArrow(bool shown);

    // The current page's back and cancel buttons as of a tree version.
    struct Found {
        platform::Ref<platform::GameObject> page;
        uint64_t version = 0;
        std::vector<platform::Ref<platform::Button>> candidates;
    };
    static inline platform::PerApp<Found> msFound;

    platform::Connection mClickConnection;
};

} // namespace kwo
