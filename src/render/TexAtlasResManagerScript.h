// Keeps an atlas's texture loaded for as long as its own object lives (a
// page whose sprites come and go keeps the atlas warm).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace kwo {

class TexAtlasScript;

class TexAtlasResManagerScript : public platform::Behaviour<TexAtlasResManagerScript> {
public:
    platform::Ref<TexAtlasScript> TexAtlas;
    KWO_SCENE_FIELDS(TexAtlasResManagerScript, platform::Component, TexAtlas)
    KWO_STATE_REFS(TexAtlasResManagerScript, mHeld)

    void Awake() override;
    void OnDestroy() override;

private:
    // The atlas this manager counted itself a user of.
    platform::Ref<TexAtlasScript> mHeld;
};

} // namespace kwo
