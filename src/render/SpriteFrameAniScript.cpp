/*
 * Advances a sprite's frame number over time. Of the three update callbacks, the one UpdateType
 * selects goes on to SubUpdate, which measures elapsed time; FrameAnimation turns that into a
 * frame number, and SetDestSprite puts it on the sprite, in sequence mode by way of a step of
 * AniSequence. Init can replace the playback settings with a library animation's, so it has to run
 * before its begin frame is used. mCurFrame, mFrameAniStatus and mFrameTimeCounter carry the state
 * from one update to the next.
 */
#include "render/SpriteFrameAniScript.h"

#include "platform/base/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "render/FrameAniContainerScript.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"
#include "ui/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kwo {

using namespace platform;
using Status = SpriteFrameAniScript::EnumFrameAniStatus;
using Wait = SpriteFrameAniScript::EnumWaitForLastFrame;

void SpriteFrameAniScript::Start()
{
    // Init goes first because a library animation brings its own BeginFrameNr, which the reset
    // then shows. The reset precedes Run, which starts from whatever frame is current.
    Init();
    if (ResetAtStartFlag)
        Stop(EnumStartFrame::SF_FIRSTFRAMEANI_BEGIN);
    if (RunAtStartFlag)
        Run(EnumStartFrame::SF_NONE);
}

void SpriteFrameAniScript::OnEnable()
{
    // Otherwise the first real-time step after enabling would count the whole time spent disabled.
    mLastRealTime = Time::RealtimeSinceStartup();
    if (ResetAtOnEnableFlag)
        Stop(EnumStartFrame::SF_FIRSTFRAMEANI_BEGIN);
    if (RunAtOnEnableFlag)
        Run(EnumStartFrame::SF_NONE);
}

void SpriteFrameAniScript::Update()
{
    if (UpdateType == EnumUpdateType::UT_NORMAL)
        SubUpdate();
}

void SpriteFrameAniScript::FixedUpdate()
{
    if (UpdateType == EnumUpdateType::UT_FIXED)
        SubUpdate();
}

void SpriteFrameAniScript::LateUpdate()
{
    if (UpdateType == EnumUpdateType::UT_LATE)
        SubUpdate();
}

void SpriteFrameAniScript::Run(EnumStartFrame setSpriteToFrame)
{
    // Only a stopped animation gets a new frame count and a full first interval; after a pause
    // both go on from where they were.
    if (mFrameAniStatus == Status::FRAMEANI_STOPPED) {
        Stop(setSpriteToFrame);
        mRemainingFrames = NrOfFramesToPlay;
        mFrameTimeCounter = TimePerFrame;
    }
    mFrameAniStatus = Status::FRAMEANI_RUNNING;
    mStartFrameCount = Time::FrameCount();
}

void SpriteFrameAniScript::Stop(EnumStartFrame setSpriteToFrame)
{
    mFrameAniStatus = Status::FRAMEANI_STOPPED;
    // A wait left over from this run would otherwise end the next one at its first step.
    mWaitForLastFrame = Wait::WFLF_NO;
    switch (setSpriteToFrame) {
    case EnumStartFrame::SF_END:
        SetDestSprite(EndFrameNr);
        return;
    case EnumStartFrame::SF_BEGIN:
        SetDestSprite(BeginFrameNr);
        return;
    case EnumStartFrame::SF_FIRSTFRAMEANI_BEGIN:
        // SetNextFrameAni noted this name when the chain began. It is cleared so the next chain
        // can note its own, and Init has to load the animation before BeginFrameNr is read below.
        if (!mFirstFrameAniName.empty() && mFirstFrameAniName != FrameAniName) {
            FrameAniName = mFirstFrameAniName;
            mFirstFrameAniName.clear();
            Init();
        }
        SetDestSprite(BeginFrameNr);
        return;
    case EnumStartFrame::SF_NONE:
        break;
    }
    SetDestSprite(CurrentFrame());
}

void SpriteFrameAniScript::Apply()
{
    // A name set from outside drops the old chain's starting point. Chain switches call Init
    // directly and so keep it.
    if (FrameAniName != mCurFrameAniName)
        mFirstFrameAniName.clear();
    Init();
}

int32_t SpriteFrameAniScript::CurrentFrame() const
{
    if (SequenceMode())
        return mCurFrame;
    const SpriteScript* sprite = DestSpriteScript.Get();
    return sprite ? sprite->FrameNr : 0;
}

void SpriteFrameAniScript::Init()
{
    if (!DestSpriteScript)
        DestSpriteScript = GetGameObject().GetComponent<SpriteScript>();
    SpriteScript* sprite = DestSpriteScript.Get();
    bool settingsChanged = false;
    bool pictureChanged = false;
    // The library is asked only when the container or name differs from the last one taken, so
    // playback fields edited since then survive another Apply.
    if (FrameAniContainer != mCurFrameAniContainer || FrameAniName != mCurFrameAniName) {
        mCurFrameAniContainer = FrameAniContainer;
        mCurFrameAniName = FrameAniName;
        FrameAniContainerScript* library = FrameAniContainer.Get();
        if (const auto* p = library ? library->GetPropertiesByName(FrameAniName) : nullptr) {
            // Whether the animation counts real time stays the sprite's choice.
            const bool realTime = IgnoreTimeScaleFlag;
            // Assigns just the FrameAniPlayback part; fields declared in this class, such as
            // UpdateType and OnFrameAni, keep their values.
            static_cast<FrameAniPlayback&>(*this) = *p;
            IgnoreTimeScaleFlag = realTime;
            settingsChanged = true;
        }
    }
    const bool hasPicture = AtlasTex.TextureAtlas || !AtlasTex.TextureName.empty();
    if (sprite && hasPicture) {
        bool atlasChanged = false;
        if (AtlasTex.TextureAtlas) {
            sprite->AtlasMaterialNr = AtlasMaterialNr;
            if (sprite->TextureAtlas != AtlasTex.TextureAtlas) {
                sprite->TextureAtlas = AtlasTex.TextureAtlas;
                atlasChanged = pictureChanged = true;
            }
        }
        if (!AtlasTex.TextureName.empty() && AtlasTex.TextureName != sprite->TextureName) {
            sprite->TextureName = AtlasTex.TextureName;
            sprite->Apply();
            pictureChanged = true;
        } else if (atlasChanged) {
            sprite->Apply();
        }
        if (!settingsChanged && !pictureChanged)
            return;
    } else if (!settingsChanged) {
        return;
    }
    // A sequence or a new picture starts at BeginFrameNr; other new settings leave the sprite on
    // its current frame.
    SetDestSprite(SequenceMode() || pictureChanged ? BeginFrameNr : CurrentFrame());
}

void SpriteFrameAniScript::SetDestSprite(int32_t frameNr)
{
    mCurFrame = frameNr;
    SpriteScript* sprite = DestSpriteScript.Get();
    if (!sprite)
        return;
    int32_t frame = frameNr;
    if (SequenceMode()) {
        const int32_t i = std::max(0, frameNr);
        size_t stepIndex = 0;
        int32_t subFrame = 0;
        if (EnableAniSequenceNrOfFramesToPlayFlag) {
            // Here frameNr counts through all steps' frames. With counts 2, 3, 1, number 3 falls
            // in the second step as subFrame 1. A number past the total takes the last step, one
            // frame beyond its count.
            int32_t before = 0;
            stepIndex = AniSequence.size() - 1;
            subFrame = AniSequence.back().NrOfFramesToPlay;
            for (size_t k = 0; k < AniSequence.size(); ++k) {
                const int32_t count = AniSequence[k].NrOfFramesToPlay;
                if (i < before + count) {
                    stepIndex = k;
                    subFrame = i - before;
                    break;
                }
                before += count;
            }
        } else {
            stepIndex = std::min(static_cast<size_t>(i), AniSequence.size() - 1);
            mCurFrame = static_cast<int32_t>(stepIndex);
        }
        const FrameProperties& step = AniSequence[stepIndex];
        bool rebuild = false;
        // Zero or empty fields in a step mean no change, so the sprite keeps what an earlier step
        // set.
        if (step.Xframes > 0 && step.Yframes > 0
            && (step.Xframes != sprite->Xframes || step.Yframes != sprite->Yframes)) {
            sprite->Xframes = step.Xframes;
            sprite->Yframes = step.Yframes;
            // The sprite cuts this down to its grid.
            sprite->NrOfFrames = 1000000;
            rebuild = true;
        }
        if (step.AtlasTex.TextureAtlas && step.AtlasTex.TextureAtlas != sprite->TextureAtlas) {
            sprite->TextureAtlas = step.AtlasTex.TextureAtlas;
            rebuild = true;
        }
        if (!step.AtlasTex.TextureName.empty() && step.AtlasTex.TextureName != sprite->TextureName) {
            sprite->TextureName = step.AtlasTex.TextureName;
            rebuild = true;
        }
        if (rebuild)
            sprite->Apply();
        if (step.AtlasMaterialNr >= 0)
            sprite->AtlasMaterialNr = step.AtlasMaterialNr;
        if (step.EnableFrameOffset)
            sprite->FrameOffset = step.FrameOffset;
        if (step.TimePerFrame > 0.f)
            TimePerFrame = step.TimePerFrame;
        frame = step.FrameNr + subFrame;
    }
    // NrOfFrames is read after the rebuild, which may have changed it. A frame outside the range,
    // such as -1, hides the sprite; the flag makes sure that only hiding done here is undone.
    if (frame < 0 || frame >= sprite->NrOfFrames) {
        sprite->SetVisible(false);
        mRendererDisabledFlag = true;
    } else if (mRendererDisabledFlag) {
        sprite->SetVisible(true);
        mRendererDisabledFlag = false;
    }
    sprite->FrameNr = std::max(0, frame);
}

void SpriteFrameAniScript::SubUpdate()
{
    const double now = Time::RealtimeSinceStartup();
    if (ActiveFlag && Time::FrameCount() != mStartFrameCount) {
        float dt;
        if (IgnoreTimeScaleFlag)
            dt = static_cast<float>(now - mLastRealTime);
        else if (UpdateType == EnumUpdateType::UT_FIXED)
            dt = Time::FixedDeltaTime() * Time::TimeScale(); // one fixed step, not the whole frame
        else
            dt = Time::SmoothDeltaTime();
        FrameAnimation(dt);
    }
    // Kept current even while inactive, so that time is not counted later.
    mLastRealTime = now;
}

void SpriteFrameAniScript::FrameAnimation(float dt)
{
    if (!DestSpriteScript)
        return;
    switch (mFrameAniStatus) {
    case Status::FRAMEANI_RUNNING:
        mFrameTimeCounter -= dt;
        if (mFrameTimeCounter > 0.f)
            return;
        break;
    case Status::FRAMEANI_NEXTFRAME:
        mFrameAniStatus = Status::FRAMEANI_PAUSED;
        // A zero counter gives no overshoot and therefore exactly one frame.
        mFrameTimeCounter = 0.f;
        break;
    default:
        return;
    }
    const float overshoot = std::fabs(mFrameTimeCounter);
    int32_t dropped = 1;
    // The last or pause frame has now had its full time, so only the status changes and the frame
    // stays.
    if (mWaitForLastFrame != Wait::WFLF_NO) {
        mFrameAniStatus
            = mWaitForLastFrame == Wait::WFLF_PAUSE ? Status::FRAMEANI_PAUSED : Status::FRAMEANI_STOPPED;
        mWaitForLastFrame = Wait::WFLF_NO;
    } else {
        // With 0.1 per frame and the counter at -0.25, the quotient truncates to -2 and 3 frames
        // are advanced.
        if (DropFrameFlag && TimePerFrame != 0.f)
            dropped = std::abs(static_cast<int32_t>(mFrameTimeCounter / TimePerFrame)) + 1;
        int32_t n = dropped;
        if (NrOfFramesToPlay > 0) {
            const int32_t before = mRemainingFrames;
            mRemainingFrames -= n;
            if (mRemainingFrames <= 0) {
                // Advances only by what was left: with 2 remaining and 3 due, it moves 2.
                n = before;
                mRemainingFrames = 0;
                if (LastFrameWaitFlag)
                    mWaitForLastFrame = Wait::WFLF_STOP;
                else
                    mFrameAniStatus = Status::FRAMEANI_STOPPED;
            }
        }
        // The span is at least 1, and the remainder keeps the move shorter than the range, so one
        // wrap or reflection is enough.
        const int32_t span = std::abs(EndFrameNr - BeginFrameNr) + 1;
        n %= span;
        int32_t d;
        if (DecFrameNrFlag) {
            d = mCurFrame - n;
            if (d < BeginFrameNr) {
                if (PingPongFrameAniModeFlag) {
                    DecFrameNrFlag = false;
                    d = 2 * BeginFrameNr - d;
                } else {
                    d += EndFrameNr - BeginFrameNr + 1;
                }
            }
        } else {
            d = mCurFrame + n;
            // For range 0 to 7, frame 6 plus 3 gives 9, which ping-pong reflects to 5 and wrapping
            // turns into 1.
            if (d > EndFrameNr) {
                if (PingPongFrameAniModeFlag) {
                    DecFrameNrFlag = true;
                    d = 2 * EndFrameNr - d;
                } else {
                    d += BeginFrameNr - EndFrameNr - 1;
                }
            }
        }
        if (EnablePauseFrameNrFlag) {
            const bool passed
                = PauseFrameNr > std::min(d, mCurFrame) && PauseFrameNr < std::max(d, mCurFrame);
            if (d == PauseFrameNr || passed) {
                d = PauseFrameNr;
                if (LastFrameWaitFlag)
                    mWaitForLastFrame = Wait::WFLF_PAUSE;
                else
                    mFrameAniStatus = Status::FRAMEANI_PAUSED;
            }
        }
        // Asked while mCurFrame is still the step being left; a successor replaces d.
        if (!SetNextFrameAni())
            SetDestSprite(d);
    }
    // The dropped frames' time is used up; with exact timing only what lies
    // beyond them carries over.
    mFrameTimeCounter = ExactTimingFlag
        ? TimePerFrame - (overshoot - TimePerFrame * static_cast<float>(dropped - 1))
        : TimePerFrame;
    // Sent last, so nothing here overwrites what a listener changes.
    SendMessage(OnFrameAni, msg::OnFrameAni, this);
}

bool SpriteFrameAniScript::SetNextFrameAni()
{
    if (!SequenceMode() || mCurFrame < 0 || static_cast<size_t>(mCurFrame) >= AniSequence.size())
        return false;
    // A copy: switching animations replaces the sequence it lives in.
    const FrameProperties step = AniSequence[static_cast<size_t>(mCurFrame)];
    bool moved = false;
    if (!step.NextFrameAniName.empty() && step.NextFrameAniName != FrameAniName) {
        // Set only once per chain: going from A to B to C keeps A.
        if (mFirstFrameAniName.empty())
            mFirstFrameAniName = FrameAniName;
        FrameAniName = step.NextFrameAniName;
        Init();
        moved = true;
    }
    // Comes after Init, so NextSeqNr refers to the newly loaded animation and overrides its begin
    // frame.
    if (step.EnableNextSeqNr) {
        SetDestSprite(step.NextSeqNr);
        moved = true;
    }
    return moved;
}

} // namespace kwo
