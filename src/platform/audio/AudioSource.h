// A playback channel on a scene object: a clip, a volume (0 to 1), a pitch,
// a loop flag, play, pause, stop, overlapping one-shots and a play position
// in sample frames, plus the spatial settings a 3D source would have (kept
// and copied, but the mix is two-dimensional).
//
//   auto* src = obj->AddComponent<AudioSource>();
//   src->SetClip(clip);
//   src->Play();
//
// Play starts at the play position when stopped and from the start when
// playing or paused; Stop keeps the position of a paused source and puts a
// playing one back to 0; a clip that ends without looping stops and goes
// back to 0. The source plays through its app's AudioMixer.
#pragma once

#include "platform/audio/AudioMixer.h"
#include "platform/scene/Behaviour.h"

#include <memory>
#include <utility>
#include <vector>

namespace kwo::platform {

class AudioClip;

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

// Key frames (time, value) of a custom distance curve.
struct AudioCurve {
    std::vector<std::pair<float, float>> keys;
    bool operator==(const AudioCurve&) const = default;
};

class AudioSource : public Behaviour<AudioSource> {
public:
    // ---- set in the scene ----
    bool PlayOnAwake = true;
    float DopplerLevel = 1.f;
    float MaxDistance = 500.f;
    float MinDistance = 1.f;
    float PanStereo = 0.f;
    float ReverbZoneMix = 1.f;
    AudioRolloffMode RolloffMode = AudioRolloffMode::Logarithmic;
    float SpatialBlend = 0.f;
    bool Spatialize = false;
    bool SpatializePostEffects = false;
    float Spread = 0.f;
    AudioCurve CustomRolloffCurve;
    AudioCurve SpatialBlendCurve;
    AudioCurve ReverbZoneMixCurve;
    AudioCurve SpreadCurve;

    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return mClip; }
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float Volume() const { return mVolume; }
    void SetVolume(float volume);
    float Pitch() const { return mPitch; }
    void SetPitch(float pitch);
    bool Loop() const { return mLoop; }
    void SetLoop(bool loop);

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);
    // Playing its clip or a one-shot (a paused source is not playing).
    bool IsPlaying() const;
    bool IsPaused() const;
    int TimeSamples() const;
    void SetTimeSamples(int frames);

    void OnEnable() override;
    void OnDestroy() override;

    KWO_SCENE_FIELDS(AudioSource, Component, PlayOnAwake, DopplerLevel, MaxDistance, MinDistance, PanStereo,
        ReverbZoneMix, RolloffMode, SpatialBlend, Spatialize, SpatializePostEffects, Spread,
        CustomRolloffCurve, SpatialBlendCurve, ReverbZoneMixCurve, SpreadCurve, mClip, mVolume, mPitch, mLoop)

private:
    // The voice in the current app's mixer, made on first use.
    AudioVoice& Voice() const;
    template <class F> auto Change(F&& f) const
    {
        AudioVoice& v = Voice();
        return mMixer->Change([&] { return f(v); });
    }

    std::shared_ptr<const AudioClip> mClip;
    float mVolume = 1.f;
    float mPitch = 1.f;
    bool mLoop = false;
    mutable std::shared_ptr<AudioVoice> mVoice;
    mutable std::shared_ptr<AudioMixer> mMixer;
};

} // namespace kwo::platform
