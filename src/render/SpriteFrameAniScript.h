// Plays a frame animation on a sprite: steps the sprite's FrameNr every
// TimePerFrame seconds between BeginFrameNr and EndFrameNr, forwards,
// backwards or ping-pong, optionally dropping frames to keep time, pausing
// on a pause frame, and stopping after NrOfFramesToPlay frames (0 or less:
// endless). In sequence mode each step of AniSequence names its own frame,
// picture, grid, time and successor. Settings can come from a named
// animation of a FrameAniContainerScript. After every step the object in
// OnFrameAni hears "OnFrameAni" with this component as argument.
//
//   auto* ani = go->AddComponent<SpriteFrameAniScript>();   // beside a SpriteScript
//   ani->BeginFrameNr = 0; ani->EndFrameNr = 7; ani->NrOfFramesToPlay = 0;
//   ani->TimePerFrame = 0.1f;
//   ani->Run();                                             // first step next frame
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "render/FrameAniTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwo {

class SpriteScript;
class FrameAniContainerScript;

class SpriteFrameAniScript : public platform::Behaviour<SpriteFrameAniScript>, public FrameAniPlayback {
public:
    enum class EnumFrameAniStatus : int32_t {
        FRAMEANI_STOPPED = 0,
        FRAMEANI_RUNNING = 1,
        FRAMEANI_PAUSED = 2,
        // Advance one frame on the next update, then pause.
        FRAMEANI_NEXTFRAME = 3,
    };
    enum class EnumUpdateType : int32_t { UT_NORMAL = 0, UT_FIXED = 1, UT_LATE = 2 };
    enum class EnumStartFrame : int32_t {
        SF_NONE = 0,
        SF_BEGIN = 1,
        SF_END = 2,
        // Back to the first animation of a chain, then to its begin frame.
        SF_FIRSTFRAMEANI_BEGIN = 3,
    };
    enum class EnumWaitForLastFrame : int32_t { WFLF_NO = 0, WFLF_PAUSE = 1, WFLF_STOP = 2 };

    // ---- set in the scene (and the playback fields of FrameAniPlayback) ----
    std::string Name;
    bool RunAtStartFlag = false;
    bool ResetAtStartFlag = false;
    bool ResetAtOnEnableFlag = false;
    bool RunAtOnEnableFlag = false;
    // Carry a late step's overshoot into the next frame's time.
    bool ExactTimingFlag = false;
    platform::Ref<FrameAniContainerScript> FrameAniContainer;
    std::string FrameAniName;
    int32_t AtlasMaterialNr = 0;
    EnumUpdateType UpdateType = EnumUpdateType::UT_NORMAL;
    // The sprite on the same object when not set.
    platform::Ref<SpriteScript> DestSpriteScript;
    platform::Ref<platform::GameObject> OnFrameAni;
    bool ActiveFlag = true;

    KWO_SCENE_FIELDS(SpriteFrameAniScript, platform::Component, Name, RunAtStartFlag, ResetAtStartFlag,
        ResetAtOnEnableFlag, RunAtOnEnableFlag, ExactTimingFlag, FrameAniContainer, FrameAniName, AtlasTex,
        AtlasMaterialNr, UpdateType, DestSpriteScript, OnFrameAni, IgnoreTimeScaleFlag, ActiveFlag,
        NrOfFramesToPlay, BeginFrameNr, EndFrameNr, EnablePauseFrameNrFlag, PauseFrameNr, TimePerFrame,
        DropFrameFlag, DecFrameNrFlag, PingPongFrameAniModeFlag, LastFrameWaitFlag,
        EnableAniSequenceNrOfFramesToPlayFlag, EnableAniSequenceFlag, AniSequence)
    KWO_STATE_REFS(SpriteFrameAniScript, mCurFrameAniContainer)

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    void Run() { Run(EnumStartFrame::SF_NONE); }
    // A stopped animation starts afresh (shown at setSpriteToFrame); a
    // paused one continues. The first step comes in the next display frame.
    void Run(EnumStartFrame setSpriteToFrame);
    void RunFromBegin() { Run(EnumStartFrame::SF_FIRSTFRAMEANI_BEGIN); }
    void Pause() { mFrameAniStatus = EnumFrameAniStatus::FRAMEANI_PAUSED; }
    void NextFrame() { mFrameAniStatus = EnumFrameAniStatus::FRAMEANI_NEXTFRAME; }
    void Stop() { Stop(EnumStartFrame::SF_NONE); }
    void Stop(EnumStartFrame setSpriteToFrame);
    void StopAndRewind() { Stop(EnumStartFrame::SF_FIRSTFRAMEANI_BEGIN); }

    EnumFrameAniStatus Status() const { return mFrameAniStatus; }
    bool IsPlaying() const { return mFrameAniStatus == EnumFrameAniStatus::FRAMEANI_RUNNING; }
    int32_t RemainingFramesCount() const { return mRemainingFrames; }
    int32_t ElapsedFramesCount() const { return NrOfFramesToPlay - mRemainingFrames; }
    // The frame shown last (the sequence index in sequence mode).
    int32_t CurFrame() const { return mCurFrame; }

    // Takes changed settings (a new library animation, a new picture).
    void Apply();

private:
    void Init();
    void SubUpdate();
    void FrameAnimation(float dt);
    void SetDestSprite(int32_t frameNr);
    // Follows the current step's successor; true when it moved the animation.
    bool SetNextFrameAni();
    bool SequenceMode() const { return EnableAniSequenceFlag && !AniSequence.empty(); }
    int32_t CurrentFrame() const;

    int64_t mStartFrameCount = -1;
    int32_t mCurFrame = 0;
    EnumFrameAniStatus mFrameAniStatus = EnumFrameAniStatus::FRAMEANI_STOPPED;
    float mFrameTimeCounter = 0.f;
    double mLastRealTime = 0.0;
    int32_t mRemainingFrames = 0;
    EnumWaitForLastFrame mWaitForLastFrame = EnumWaitForLastFrame::WFLF_NO;
    std::string mFirstFrameAniName;
    platform::Ref<FrameAniContainerScript> mCurFrameAniContainer;
    std::string mCurFrameAniName;
    bool mRendererDisabledFlag = false;
};

} // namespace kwo
