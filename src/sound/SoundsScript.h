// A numbered list of sounds played on a pool of audio sources made on
// demand (one per sound actually used), with fades, pause and resume of
// everything, a master volume and cross-fades of volume changes.
//
// Several sets may exist at once, each under a name and/or a language;
// exactly one is active, and every static operation acts on it (and does
// nothing, answering its default, while none is):
//
//   SoundsScript::Play("Click");
//   SoundsScript::Play(3, false, true, 0.5f);        // looped, 0.5 s fade-in
//   SoundsScript::Stop(3, 1.f);                      // 1 s fade-out
//   SoundsScript::SetMasterVolume(0.5f, 2.f);        // cross-fade over 2 s
//   SoundsScript::SetActiveSoundsScript(LanguageId::English, true);
//
// Fades are tasks on the set's own scheduler, stepping every 0.064 s of
// real time; a newer fade of the same sound, or a Play, Stop or SetVolume
// that settles its volume, ends the older one at its next step. Sets are
// per app: two phones in one process have their own.
//
// Errors at creation (the component's Awake throws, which the scene logs):
// "SoundsScriptName already exists!" and "SoundsScriptLanguage already
// exists!"; such a set is neither registered nor usable.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "util/LanguageId.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kwo {

namespace platform {
class AudioClip;
}

// One entry of a set's list; its index is the sound number.
struct SoundProperties {
    SoundProperties() = default;
    SoundProperties(std::string name, std::shared_ptr<const platform::AudioClip> clip,
        platform::Ref<platform::AudioSource> extAudioSource = {})
        : SndName(std::move(name))
        , SndClip(std::move(clip))
        , ExtAudioSource(extAudioSource)
    {
    }

    std::string SndName;
    std::shared_ptr<const platform::AudioClip> SndClip;
    // Plays this sound instead of a pooled source.
    platform::Ref<platform::AudioSource> ExtAudioSource;
    // Authoring-time marks without effect at run time.
    bool SyncSndFlag = false;
    bool NoSndClipSyncFlag = false;
    bool NoExtAudioSourceSyncFlag = false;

    void VisitRefs(platform::RefVisitor& v) { v(ExtAudioSource); }
};

// One slot of the pool, for one sound number.
struct AudioSrcClass {
    platform::Ref<platform::AudioSource> mAudioSrc;
    // Master volume × mLocalVolume.
    float mVolume = 1.f;
    float mLocalVolume = 1.f;
    bool mUserAudioSourceFlag = false;
    // The newest fade of this slot.
    uint32_t mFadeCoRId = 0;
    bool mFadingFlag = false;
    bool mFadeOutFlag = false;
    bool mFadePauseFlag = false;
    float mFadeTime = 0.f;
    bool mCrossFadeFlag = false;
};

class SoundsScript : public platform::Behaviour<SoundsScript> {
public:
    // ---- set in the scene ----
    // Becomes the active set at creation (the last one created wins).
    bool DefaultFlag = true;
    std::string Name;
    LanguageId Language = LanguageId::Unknown;
    bool KeepAcrossScenesFlag = false;
    // A newcomer with a registered name removes itself instead of failing.
    bool DestroyObjWithSameNameFlag = false;
    float DefaultMasterVolume = 1.f;
    // The template of pooled sources.
    platform::Ref<platform::AudioSource> DefaultAudioSrc;
    std::vector<SoundProperties> Sounds;

    static constexpr float mcFadeStepSeconds = 0.064f;

    SoundsScript();

    // ---- app-wide operations on the active set ----
    static int AddSndClip(std::string_view sndName, std::shared_ptr<const platform::AudioClip> sndClip);
    static bool SetAudioSource(int sndNr, platform::Ref<platform::AudioSource> audioSrc);
    // The number of a sound of the active set; -1 for an unknown name or
    // no active set, which the calls below take as no sound. Every call by
    // name is the call by this number.
    static int GetSndNr(std::string_view sndName);
    static bool SetAudioSource(std::string_view sndName, platform::Ref<platform::AudioSource> audioSrc)
    {
        return SetAudioSource(GetSndNr(sndName), std::move(audioSrc));
    }

    static void Play(int sndNr) { Play(sndNr, false, false, 0.f); }
    static void Play(int sndNr, bool loopFlag) { Play(sndNr, false, loopFlag, 0.f); }
    static void Play(int sndNr, bool multiSndsFlag, bool loopFlag, float fadeInTime);
    static void Play(std::string_view sndName) { Play(sndName, false, false, 0.f); }
    static void Play(std::string_view sndName, bool loopFlag) { Play(sndName, false, loopFlag, 0.f); }
    static void Play(std::string_view sndName, bool multiSndsFlag, bool loopFlag, float fadeInTime)
    {
        Play(GetSndNr(sndName), multiSndsFlag, loopFlag, fadeInTime);
    }
    static void Stop(int sndNr, float fadeOutTime = 0.f);
    static void Stop(std::string_view sndName, float fadeOutTime = 0.f)
    {
        Stop(GetSndNr(sndName), fadeOutTime);
    }
    static void StopAll(float fadeOutTime = 0.f);
    static void Pause(int sndNr, float fadeOutTime = 0.f);
    static void Pause(std::string_view sndName, float fadeOutTime = 0.f)
    {
        Pause(GetSndNr(sndName), fadeOutTime);
    }
    // Pauses everything and remembers what was audible.
    static void PauseAll(float fadeOutTime = 0.f);
    // Plays again what PauseAll remembered.
    static void ResumeAll(float fadeInTime = 0.f);

    // Creates the pooled source if needed; null for an unknown sound.
    static platform::Ref<platform::AudioSource> GetAudioSource(int sndNr);
    static platform::Ref<platform::AudioSource> GetAudioSource(std::string_view sndName)
    {
        return GetAudioSource(GetSndNr(sndName));
    }
    static void SetPitch(int sndNr, float value);
    static void SetPitch(std::string_view sndName, float value) { SetPitch(GetSndNr(sndName), value); }
    static void SetPitch(float value);
    static bool IsPlaying(int sndNr);
    static bool IsPlaying(std::string_view sndName) { return IsPlaying(GetSndNr(sndName)); }
    static bool IsPlaying();
    static bool IsLoop(int sndNr);
    static bool IsLoop(std::string_view sndName) { return IsLoop(GetSndNr(sndName)); }
    static bool IsFading(int sndNr);
    static bool IsFading(std::string_view sndName) { return IsFading(GetSndNr(sndName)); }
    static bool IsFading();
    static std::vector<int> GetSndsPlaying();
    static std::string GetNameBySndNr(int sndNr);

    static float MasterVolume();
    static void SetMasterVolume(float volume) { SetMasterVolume(volume, 0.f); }
    static void SetMasterVolume(float volume, float crossFadeTime);
    static void SetVolume(int sndNr, float volume, float crossFadeTime = 0.f);
    static void SetVolume(std::string_view sndName, float volume, float crossFadeTime = 0.f)
    {
        SetVolume(GetSndNr(sndName), volume, crossFadeTime);
    }
    static float GetVolume(int sndNr);
    static float GetVolume(std::string_view sndName) { return GetVolume(GetSndNr(sndName)); }
    // The clip of a sound of the active set, or null.
    static std::shared_ptr<const platform::AudioClip> GetClip(std::string_view sndName);
    static float GetClipLength(int sndNr);
    static float GetClipLength(std::string_view sndName) { return GetClipLength(GetSndNr(sndName)); }

    static bool SetActiveSoundsScript(std::string_view name, bool deleteAllAudioSrcFlag);
    static bool SetActiveSoundsScript(LanguageId language, bool deleteAllAudioSrcFlag);
    // The active set, or null.
    static SoundsScript* Active();

    // ---- this set ----
    // Ends its fades and destroys its pooled sources (supplied ones stay).
    void DeleteAllAudioSrc();
    // The slot of a number, or null (for tests and the gallery).
    const AudioSrcClass* Slot(int sndNr) const;
    size_t SlotCount() const { return mAudioSources.size(); }
    bool IsRegistered() const { return mRegisteredFlag; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    KWO_SCENE_FIELDS(SoundsScript, platform::Component, DefaultFlag, Name, Language, KeepAcrossScenesFlag,
        DestroyObjWithSameNameFlag, DefaultMasterVolume, DefaultAudioSrc, Sounds)

private:
    struct Registry;
    static Registry& Sets();
    static bool Activate(const platform::Ref<SoundsScript>& found, bool deleteAllAudioSrcFlag);

    AudioSrcClass* GetAudioSrc(int sndNr, bool addNewFlag);
    bool SetAudioSrc(int sndNr, platform::Ref<platform::AudioSource> audioSrc);
    void GrowFor(int sndNr);
    void PlayNr(int sndNr, bool multiSndsFlag, bool loopFlag, float fadeInTime);
    // Stops (back to the start when it was not playing) or pauses, at once
    // or after a fade out.
    void EndNr(int sndNr, float fadeOutTime, bool pauseFlag);
    void SetVolumeNr(int sndNr, float volume, float crossFadeTime);
    bool IsPlayingNr(int sndNr);
    int NrOf(std::string_view sndName) const;
    // How a fade runs: its length, its direction, whether it ends in a
    // pause (else a stop, for a fade out) and whether it goes to a new
    // volume instead of from or to silence.
    struct FadeKind {
        float seconds = 0.f;
        bool in = false;
        bool pause = false;
        bool cross = false;
    };
    void StartFade(int sndNr, AudioSrcClass& slot, const FadeKind& fade);
    CorRunner FadeInCoR(int sndNr);
    CorRunner FadeOutCoR(int sndNr);
    void Unregister();

    std::vector<std::unique_ptr<AudioSrcClass>> mAudioSources;
    std::map<std::string, int, std::less<>> mSndClipNames;
    float mMasterVolume = 1.f;
    bool mRegisteredFlag = false;
    OwnedScheduler mCors;
};

} // namespace kwo
