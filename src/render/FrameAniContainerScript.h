// A library of named frame animations: a SpriteFrameAniScript with
// FrameAniContainer and FrameAniName set takes its settings from here, and
// a sequence step can switch it to another animation of the library by
// name.
#pragma once

#include "platform/scene/Behaviour.h"
#include "render/FrameAniTypes.h"

#include <map>
#include <string>
#include <vector>

namespace kwo {

class FrameAniContainerScript : public platform::Behaviour<FrameAniContainerScript> {
public:
    struct AniProperties : FrameAniPlayback {
        AniProperties() { TimePerFrame = 0.05f; }
        std::string Name;

        void VisitRefs(platform::RefVisitor& v)
        {
            AtlasTex.VisitRefs(v);
            for (auto& step : AniSequence)
                step.VisitRefs(v);
        }
    };

    std::vector<AniProperties> Animations;
    KWO_SCENE_FIELDS(FrameAniContainerScript, platform::Component, Animations)

    void Awake() override;

    // None for an unknown name; builds the index on first use.
    const AniProperties* GetPropertiesByName(const std::string& name);
    // Rebuilds the index; a repeated name keeps its first entry.
    void Apply();

    // Kept for scenes that call them; the library needs no refresh.
    void RefreshAllFrameAniContainer() { }
    void RefreshAllAtlasTextures() { }
    void RefreshAtlasTexture(const AtlasTexture&) { }
    void RefreshAtlasTexture(const AniProperties&) { }

private:
    std::map<std::string, size_t> mAnimations;
    // Real time of the last duplicate-name line: at most one per 3 s.
    double mLastTimeErrorMessage = -1e9;
};

} // namespace kwo
