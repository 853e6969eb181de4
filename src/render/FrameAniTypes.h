// The pieces frame animations are described with, shared by the animation
// on a sprite and the named library of animations.
#pragma once

#include "platform/scene/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwo {

class TexAtlasScript;

// An atlas picture; an empty part keeps the sprite's own.
struct AtlasTexture {
    platform::Ref<TexAtlasScript> TextureAtlas;
    std::string TextureName;

    void VisitRefs(platform::RefVisitor& v) { v(TextureAtlas); }
};

// One step of a sequence.
struct FrameProperties {
    AtlasTexture AtlasTex;
    // -1 keeps the sprite's material.
    int32_t AtlasMaterialNr = -1;
    int32_t FrameNr = 0;
    bool EnableFrameOffset = false;
    int32_t FrameOffset = 0;
    // Sprite frames this step covers (with EnableAniSequenceNrOfFramesToPlayFlag).
    int32_t NrOfFramesToPlay = 1;
    // Both above 0: the sprite's frame grid for this step.
    int32_t Xframes = 0;
    int32_t Yframes = 0;
    // Above 0: the animation's time per frame from this step on.
    float TimePerFrame = 0.f;
    bool EnableNextSeqNr = false;
    int32_t NextSeqNr = 0;
    // Switch to this animation of the library after this step.
    std::string NextFrameAniName;

    void VisitRefs(platform::RefVisitor& v) { AtlasTex.VisitRefs(v); }
};

// How an animation runs: set on the animation of a sprite, or on a named
// animation of a library, which a sprite's animation then takes over whole.
struct FrameAniPlayback {
    AtlasTexture AtlasTex;
    // Count real time instead of game time.
    bool IgnoreTimeScaleFlag = false;
    // 0 or less: endless.
    int32_t NrOfFramesToPlay = 1;
    int32_t BeginFrameNr = 0;
    int32_t EndFrameNr = 1;
    bool EnablePauseFrameNrFlag = true;
    int32_t PauseFrameNr = -10;
    float TimePerFrame = 0.033f;
    bool DropFrameFlag = false;
    bool DecFrameNrFlag = false;
    bool PingPongFrameAniModeFlag = false;
    bool LastFrameWaitFlag = false;
    bool EnableAniSequenceNrOfFramesToPlayFlag = false;
    bool EnableAniSequenceFlag = false;
    std::vector<FrameProperties> AniSequence;
};

} // namespace kwo
