// Authoring data of the layer tool: which layer name an object (and maybe
// its children) is meant to carry. Nothing happens at run time.
#pragma once

#include "platform/scene/Behaviour.h"

#include <cstdint>

namespace kwo {

class SetLayerScript : public platform::Behaviour<SetLayerScript> {
public:
    int32_t mCurLayerNamesIndex = -1;
    bool mIncludeChildrenFlag = false;
    bool mBlockChildrenFlag = false;
    bool mActiveFlag = false;
    KWO_SCENE_FIELDS(SetLayerScript, platform::Component, mCurLayerNamesIndex, mIncludeChildrenFlag,
        mBlockChildrenFlag, mActiveFlag)
};

} // namespace kwo
