// A number for an object that is shared over a network view. The numbers
// are given at authoring time, 0, 1, 2 ... in the order the scene lists the
// marked objects (NumberAll does that for a scene built in code).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Forward.h"

#include <cstdint>

namespace kwo {

class MarkNetworkViewScript : public platform::Behaviour<MarkNetworkViewScript> {
public:
    int32_t Mark = -1;
    KWO_SCENE_FIELDS(MarkNetworkViewScript, platform::Component, Mark)

    // Numbers every mark of the scene in tree order (inactive ones too);
    // returns how many there are.
    static int32_t NumberAll(platform::Scene& scene);
};

} // namespace kwo
