// Shows a whole number with one sprite per decimal place. The places are
// child objects named by their exponent ("0" ones, "1" tens, … "18"), each
// a SpriteScript on a ten-frame digit sheet (0..9, or 9..0 with
// DescendingOrderFlag) or an eleven-frame sheet with a blank frame (first
// with UnusedDigitFirstFrameFlag, else last). Leading places beyond
// ShowMinDigits are hidden (ten frames) or blank (eleven) with
// HideUnusedDigitsFlag; narrow digits close up with _ProportionalFontFlag;
// the visible digits stay aligned around the object's anchor. With
// AnimationFlag a new value is counted to in steps of Step every
// TimePerFrame seconds (at most MaxTime in all), with tick and end sounds
// through ToolkitSound.
//
//   auto* digits = display->AddComponent<SpriteDigitsScript>();  // children "0".."3" carry sprites
//   digits->SetValue(1234, /*animateFlag=*/true);
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "render/ToolkitSound.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class SpriteScript;

class SpriteDigitsScript : public platform::Behaviour<SpriteDigitsScript> {
public:
    enum class Xalignments : int32_t { ALIGN_NONE = 0, ALIGN_CENTER = 1, ALIGN_LEFT = 2, ALIGN_RIGHT = 3 };
    enum class Yalignments : int32_t { ALIGN_NONE = 0, ALIGN_CENTER = 1, ALIGN_TOP = 2, ALIGN_BOTTOM = 3 };

    // One decimal place.
    class Digit {
    public:
        Digit() = default;
        Digit(platform::Ref<SpriteScript> sprite, platform::Vector3 localPosition)
            : mSprite(std::move(sprite))
            , mLocalPosition(localPosition)
        {
        }
        SpriteScript* Sprite() const { return mSprite.Get(); }
        // Where the sprite stood when the display found it.
        platform::Vector3 LocalPosition() const { return mLocalPosition; }

    private:
        platform::Ref<SpriteScript> mSprite;
        platform::Vector3 mLocalPosition;
    };

    // ---- set in the scene ----
    int32_t DefaultValue = 0;
    int32_t ShowMinDigits = 0;
    int32_t DefaultFrameOffset = 0;
    // An aid while authoring the proportional settings.
    bool _TestProportionalSettingsFlag = false;
    bool _ProportionalFontFlag = false;
    float DigitOneWidth = 1.f;
    // Relative width and centre offset of the digits 0..9.
    std::vector<float> _DigitWidthList;
    std::vector<float> _DigitOffsetList;
    Xalignments Xalign = Xalignments::ALIGN_NONE;
    Yalignments Yalign = Yalignments::ALIGN_NONE;
    bool HideUnusedDigitsFlag = false;
    bool UnusedDigitFirstFrameFlag = false;
    bool DescendingOrderFlag = false;
    bool AnimationFlag = false;
    bool IgnoreTimeScaleFlag = false;
    bool DropFrameFlag = true;
    float TimePerFrame = 0.1f;
    float MaxTime = 0.f;
    int32_t Step = 1;
    // Clip names for ToolkitSound; empty: no sound.
    std::string AniSound;
    std::string EndAniSound;
    bool AniSoundEnabledFlag = false;
    bool PlayEndAniSoundFlag = false;
    bool AniSoundLoopFlag = false;
    bool AniSoundStopFlag = false;
    bool AniSoundPlayOnceOnlyFlag = false;
    float AniSoundMinTime = 0.f;
    float AniSoundVolume = 1.f;

    SpriteDigitsScript();
    KWO_SCENE_FIELDS(SpriteDigitsScript, platform::Component, DefaultValue, ShowMinDigits, DefaultFrameOffset,
        _TestProportionalSettingsFlag, _ProportionalFontFlag, DigitOneWidth, _DigitWidthList,
        _DigitOffsetList, Xalign, Yalign, HideUnusedDigitsFlag, UnusedDigitFirstFrameFlag,
        DescendingOrderFlag, AnimationFlag, IgnoreTimeScaleFlag, DropFrameFlag, TimePerFrame, MaxTime, Step,
        AniSound, EndAniSound, AniSoundEnabledFlag, PlayEndAniSoundFlag, AniSoundLoopFlag, AniSoundStopFlag,
        AniSoundPlayOnceOnlyFlag, AniSoundMinTime, AniSoundVolume)

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    int64_t Value() const { return mValue; }
    // Shows a new value, counting to it with AnimationFlag.
    void SetValue(int64_t value);
    void SetValue(int64_t value, bool animateFlag);
    // Moves every digit sprite's FrameOffset by the change (another digit
    // style of the same sheet).
    void SetFrameOffset(int32_t offset);
    bool ActiveFlag() const { return mActiveFlag; }
    void SetActiveFlag(bool active);
    // Shows the value again after settings changed.
    void Apply();

    float AnimationDuration() const { return mAnimationDuration; }
    bool IsAnimatingFlag() const { return mIsAnimatingFlag; }
    int32_t NrOfVisibleDigits() const { return mNrOfVisibleDigits; }
    float VisibleWidth() const { return mVisibleWidth; }
    float VisibleHeight() const { return mVisibleHeight; }
    const std::map<int64_t, Digit>& Digits() const { return mDigitsMap; }

    static SpriteDigitsScript* Find(std::string_view name);
    static SpriteDigitsScript* Find(platform::GameObject* obj);

private:
    struct AniCorParams {
        int64_t mCurValue = 0;
        int64_t mNewValue = 0;
    };
    void Init();
    void GetDigits();
    void ShowValue(int64_t value);
    void ProportionalPosition();
    void GetBounds(platform::Vector3& localMin, platform::Vector3& localMax, platform::Vector3& worldMin,
        platform::Vector3& worldMax);
    void Align();
    int32_t ShownDigit(const SpriteScript& sprite) const;
    float DigitWidth(int32_t digit) const;
    float DigitOffset(int32_t digit) const;
    void EndCount();
    CorRunner CountCoR(AniCorParams params);

    std::map<int64_t, Digit> mDigitsMap;
    bool mInitFlag = false;
    int64_t mValue = -1;
    bool mIsAnimatingFlag = false;
    int32_t mNrOfVisibleDigits = 0;
    float mVisibleWidth = 0.f;
    float mVisibleHeight = 0.f;
    int32_t mFrameOffset = 0;
    bool mActiveFlag = true;
    float mAnimationDuration = 0.f;
    std::unique_ptr<ToolkitSound::Source> mAniAudioSrc;
    std::unique_ptr<ToolkitSound::Source> mEndAniAudioSrc;
    float mLastOffsetX = 0.f;
    float mLastOffsetY = 0.f;
    OwnedScheduler mCors;
    CorpPtr mCountCor;
};

} // namespace kwo
