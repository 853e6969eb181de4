#include "sound/SoundsScript.h"

#include "platform/audio/AudioClip.h"
#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSecondsRealTime.h"

#include <algorithm>
#include <stdexcept>

namespace kwo {

using platform::AudioSource;
using platform::Ref;

// State shared by all sets of one app context. The paused list holds sound numbers of the active
// set, so it has to be emptied whenever another set becomes active. The name map's comparator
// accepts a string_view, which spares a lookup the temporary string.
struct SoundsScript::Registry {
    std::map<std::string, Ref<SoundsScript>, std::less<>> msSoundsScriptNameList;
    std::map<LanguageId, Ref<SoundsScript>> msSoundsScriptLanguageList;
    Ref<SoundsScript> msSingleton;
    std::vector<int> msPausedSndList;
};

SoundsScript::Registry& SoundsScript::Sets()
{
    return platform::AppContext::Current().Get<Registry>();
}

SoundsScript* SoundsScript::Active()
{
    // Null while no set is active; the static operations test for this and then do nothing or
    // return a neutral value.
    return Sets().msSingleton.Get();
}

SoundsScript::SoundsScript() = default;

// ---- lifecycle ----

void SoundsScript::Awake()
{
    Registry& sets = Sets();
    // A second set with a registered name either throws or gives way to the first, for example
    // when a scene holding a kept set is loaded again.
    if (!Name.empty() && sets.msSoundsScriptNameList.contains(Name)) {
        if (!DestroyObjWithSameNameFlag)
            throw std::runtime_error("SoundsScriptName already exists!");
        // The duplicate's wish to be the default passes to the set already registered under its
        // name.
        if (DefaultFlag)
            sets.msSingleton = sets.msSoundsScriptNameList[Name];
        // Cleared so that this set's removal cannot unregister the survivor.
        Name.clear();
        Language = LanguageId::Unknown;
        platform::Destroy(Ref<platform::GameObject>(&GetGameObject()));
        return;
    }
    // Checked before anything is registered, so a throw leaves the registry as it was. Unknown
    // stands for "no language", and several sets may have it.
    if (Language != LanguageId::Unknown && sets.msSoundsScriptLanguageList.contains(Language))
        throw std::runtime_error("SoundsScriptLanguage already exists!");

    const Ref<SoundsScript> self(this);
    if (!Name.empty())
        sets.msSoundsScriptNameList[Name] = self;
    if (Language != LanguageId::Unknown)
        sets.msSoundsScriptLanguageList[Language] = self;
    mRegisteredFlag = true;
    // Must be set before sources are bound below, because SetAudioSrc multiplies by it.
    mMasterVolume = DefaultMasterVolume;
    if (DefaultFlag)
        sets.msSingleton = self;
    mAudioSources.clear();
    mAudioSources.resize(1);

    for (size_t i = 0; i < Sounds.size(); ++i) {
        const std::string& name = Sounds[i].SndName;
        if (name.empty())
            continue;
        // emplace keeps the first entry: if sounds 2 and 5 share a name, the name leads to 2, and
        // 5 can be reached by number alone.
        if (!mSndClipNames.emplace(name, static_cast<int>(i)).second)
            platform::Log::Info("Key with name '" + name + "' already exists.");
    }

    // Sources already on the object play the sounds whose clip they hold.
    for (AudioSource* source : GetGameObject().GetComponents<AudioSource>()) {
        // Runs before the explicit bindings below, so a sound's own ExtAudioSource replaces a
        // source matched by clip. One source can be bound to several sounds that share its clip.
        for (size_t i = 0; i < Sounds.size(); ++i)
            if (Sounds[i].SndClip && Sounds[i].SndClip == source->Clip())
                SetAudioSrc(static_cast<int>(i), Ref<AudioSource>(source));
    }
    // Every sound with a source of its own is bound to it (not only those
    // below the pool's first length: a sound numbered past it would
    // otherwise play on a pooled source instead of its own).
    for (size_t i = 0; i < Sounds.size(); ++i)
        if (Sounds[i].ExtAudioSource)
            SetAudioSrc(static_cast<int>(i), Sounds[i].ExtAudioSource);

    if (KeepAcrossScenesFlag)
        GetGameObject().SetDontDestroyOnLoad(true);
}

void SoundsScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void SoundsScript::OnDestroy()
{
    // The scheduler is disposed last because DeleteAllAudioSrc still calls Stop on it.
    DeleteAllAudioSrc();
    Unregister();
    mCors->Dispose();
}

void SoundsScript::Unregister()
{
    // A duplicate turned away in Awake never set the flag, and a second call finds it cleared;
    // both leave the registry alone.
    if (!mRegisteredFlag)
        return;
    mRegisteredFlag = false;
    Registry& sets = Sets();
    // The entry is erased only if it still points to this set, so another set registered under the
    // same key stays.
    if (auto it = sets.msSoundsScriptNameList.find(Name);
        it != sets.msSoundsScriptNameList.end() && it->second.Get() == this)
        sets.msSoundsScriptNameList.erase(it);
    if (auto it = sets.msSoundsScriptLanguageList.find(Language);
        it != sets.msSoundsScriptLanguageList.end() && it->second.Get() == this)
        sets.msSoundsScriptLanguageList.erase(it);
    // Paused numbers mean nothing without the set they index, so they go together with the active
    // reference.
    if (sets.msSingleton.Get() == this) {
        sets.msPausedSndList.clear();
        sets.msSingleton = nullptr;
    }
}

void SoundsScript::DeleteAllAudioSrc()
{
    // Fades end first, so that none is left waiting for a source destroyed below.
    mCors->Stop();
    for (std::unique_ptr<AudioSrcClass>& slot : mAudioSources) {
        if (!slot)
            continue;
        // A source supplied from outside is not this set's to destroy; its binding is kept for
        // later plays.
        if (slot->mUserAudioSourceFlag) {
            // Its fade ended with the tasks; a flag left set would report
            // the sound as fading for ever.
            slot->mFadingFlag = false;
            continue;
        }
        if (slot->mAudioSrc)
            platform::Destroy(slot->mAudioSrc.Get());
        // The empty slot makes GetAudioSrc build a new source when the sound is next played.
        slot.reset();
    }
}

// ---- slots ----

void SoundsScript::GrowFor(int sndNr)
{
    // Expects a number that is not negative; callers check it first. The spare ten avoid a resize
    // for each new sound: from length 1, number 1 gives 11 slots, and the next growth comes at
    // number 11. Slots are held by pointer, so an AudioSrcClass keeps its address when the vector
    // moves.
    if (static_cast<size_t>(sndNr) >= mAudioSources.size())
        mAudioSources.resize(static_cast<size_t>(sndNr) + 10);
}

AudioSrcClass* SoundsScript::GetAudioSrc(int sndNr, bool addNewFlag)
{
    // Checked against Sounds, since the slot vector may be longer: with 3 sounds and 11 slots,
    // numbers 3 to 10 are refused. The -1 that NrOf gives for an unknown name ends here too, which
    // turns the call into a no-op.
    if (sndNr < 0 || static_cast<size_t>(sndNr) >= Sounds.size())
        return nullptr;
    GrowFor(sndNr);
    std::unique_ptr<AudioSrcClass>& slot = mAudioSources[static_cast<size_t>(sndNr)];
    // With addNewFlag false a missing slot stays missing, so stopping or querying a sound that was
    // never played creates no source.
    if (slot || !addNewFlag)
        return slot.get();

    AudioSource* source = GetGameObject().AddComponent<AudioSource>();
    if (!source)
        return nullptr;
    // The model's settings are copied one by one, so later changes to the model do not reach
    // sources already made.
    if (const AudioSource* model = DefaultAudioSrc.Get()) {
        source->DopplerLevel = model->DopplerLevel;
        source->MaxDistance = model->MaxDistance;
        source->MinDistance = model->MinDistance;
        source->PanStereo = model->PanStereo;
        source->SetPitch(model->Pitch());
        source->ReverbZoneMix = model->ReverbZoneMix;
        source->RolloffMode = model->RolloffMode;
        source->SpatialBlend = model->SpatialBlend;
        source->Spatialize = model->Spatialize;
        source->SpatializePostEffects = model->SpatializePostEffects;
        source->Spread = model->Spread;
        source->SetVolume(model->Volume());
        source->CustomRolloffCurve = model->CustomRolloffCurve;
        source->SpatialBlendCurve = model->SpatialBlendCurve;
        source->ReverbZoneMixCurve = model->ReverbZoneMixCurve;
        source->SpreadCurve = model->SpreadCurve;
    } else {
        // Without a model just these three values are set; the rest stay as the new component has
        // them.
        source->SpatialBlend = 0.f;
        source->MinDistance = 10000.f;
        source->MaxDistance = 0.f;
    }
    source->PlayOnAwake = false;
    // The clip is taken when the source is made; replacing it in Sounds afterwards does not change
    // this source.
    source->SetClip(Sounds[static_cast<size_t>(sndNr)].SndClip);
    slot = std::make_unique<AudioSrcClass>();
    slot->mAudioSrc = Ref<AudioSource>(source);
    slot->mLocalVolume = 1.f;
    // mVolume is the level the source should reach: master volume times local volume. PlayNr
    // applies it, so a volume copied from the model does not last into playback.
    slot->mVolume = mMasterVolume * slot->mLocalVolume;
    return slot.get();
}

bool SoundsScript::SetAudioSrc(int sndNr, Ref<AudioSource> audioSrc)
{
    if (sndNr < 0 || static_cast<size_t>(sndNr) >= Sounds.size() || !audioSrc)
        return false;
    GrowFor(sndNr);
    std::unique_ptr<AudioSrcClass>& slot = mAudioSources[static_cast<size_t>(sndNr)];
    // Destroys a source this set made itself, unless the caller hands that same source back; in
    // that case it merely changes to a user source and is no longer deleted with the set.
    if (slot && !slot->mUserAudioSourceFlag && slot->mAudioSrc && slot->mAudioSrc != audioSrc)
        platform::Destroy(slot->mAudioSrc.Get());
    slot = std::make_unique<AudioSrcClass>();
    slot->mAudioSrc = audioSrc;
    slot->mUserAudioSourceFlag = true;
    // The source's own volume becomes the local volume: 0.8 at a master volume of 0.5 gives an
    // mVolume of 0.4. The source keeps sounding at 0.8 until a play, fade or volume call applies
    // the new level.
    slot->mLocalVolume = audioSrc->Volume();
    slot->mVolume = mMasterVolume * slot->mLocalVolume;
    // The sound's clip wins over whatever clip the source held.
    audioSrc->SetClip(Sounds[static_cast<size_t>(sndNr)].SndClip);
    return true;
}

const AudioSrcClass* SoundsScript::Slot(int sndNr) const
{
    // Unlike GetAudioSrc this neither grows the vector nor creates a source, and its bound is the
    // number of slots, not of sounds.
    if (sndNr < 0 || static_cast<size_t>(sndNr) >= mAudioSources.size())
        return nullptr;
    return mAudioSources[static_cast<size_t>(sndNr)].get();
}

int SoundsScript::NrOf(std::string_view sndName) const
{
    const auto it = mSndClipNames.find(sndName);
    // The -1 needs no check by callers that pass it on to GetAudioSrc or SetAudioSrc, as both
    // refuse negative numbers.
    return it == mSndClipNames.end() ? -1 : it->second;
}

// ---- playing ----

void SoundsScript::PlayNr(int sndNr, bool multiSndsFlag, bool loopFlag, float fadeInTime)
{
    AudioSrcClass* slot = GetAudioSrc(sndNr, true);
    if (!slot || !slot->mAudioSrc)
        return;
    AudioSource& source = *slot->mAudioSrc;
    source.SetLoop(loopFlag);
    if (multiSndsFlag) {
        source.PlayOneShot(source.Clip());
    } else {
        const auto& clip = source.Clip();
        const int position = source.TimeSamples();
        if (!source.IsPlaying() && clip && position < clip->Samples()) {
            // A paused sound goes on where it paused.
            source.Stop();
            source.SetTimeSamples(position);
        }
        source.Play();
    }
    if (fadeInTime > 0.f) {
        StartFade(sndNr, *slot, {.seconds = fadeInTime, .in = true});
    } else {
        slot->mFadingFlag = false;
        source.SetVolume(slot->mVolume);
    }
}

void SoundsScript::EndNr(int sndNr, float fadeOutTime, bool pauseFlag)
{
    AudioSrcClass* slot = GetAudioSrc(sndNr, false);
    if (!slot || !slot->mAudioSrc)
        return;
    if (fadeOutTime > 0.f) {
        StartFade(sndNr, *slot, {.seconds = fadeOutTime, .pause = pauseFlag});
        return;
    }
    if (pauseFlag) {
        slot->mAudioSrc->Pause();
        return;
    }
    AudioSource& source = *slot->mAudioSrc;
    const bool wasPlaying = source.IsPlaying();
    source.Stop();
    if (!wasPlaying)
        source.SetTimeSamples(0);
    slot->mFadingFlag = false;
}

void SoundsScript::SetVolumeNr(int sndNr, float volume, float crossFadeTime)
{
    AudioSrcClass* slot = GetAudioSrc(sndNr, false);
    if (!slot)
        return;
    slot->mVolume = mMasterVolume * volume;
    slot->mLocalVolume = volume;
    if (crossFadeTime > 0.f && slot->mAudioSrc)
        StartFade(sndNr, *slot,
            {.seconds = crossFadeTime, .in = slot->mAudioSrc->Volume() < slot->mVolume, .cross = true});
    // The fade may have ended at once (a source that does not play).
    slot = GetAudioSrc(sndNr, false);
    if (slot && !slot->mFadingFlag && slot->mAudioSrc)
        slot->mAudioSrc->SetVolume(slot->mVolume);
}

bool SoundsScript::IsPlayingNr(int sndNr)
{
    const AudioSrcClass* slot = GetAudioSrc(sndNr, false);
    return slot && slot->mAudioSrc && slot->mAudioSrc->IsPlaying();
}

// ---- fades ----

void SoundsScript::StartFade(int sndNr, AudioSrcClass& slot, const FadeKind& fade)
{
    slot.mFadeTime = fade.seconds;
    slot.mFadePauseFlag = fade.pause;
    slot.mCrossFadeFlag = fade.cross;
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<SoundsScript>(this), fade.in ? &SoundsScript::FadeInCoR : &SoundsScript::FadeOutCoR, sndNr));
}

CorRunner SoundsScript::FadeInCoR(int sndNr)
{
    AudioSrcClass* slot = GetAudioSrc(sndNr, false);
    if (!slot || !slot->mAudioSrc)
        co_return;
    // A later fade of the same sound raises the id, so the earlier one finds a mismatch after its
    // wait and quits. Two fades therefore do not keep pulling at one volume.
    const uint32_t id = ++slot->mFadeCoRId;
    // Starts from silence only when no fade is under way; a sound caught while fading out rises
    // again from its present level.
    if (!slot->mFadingFlag) {
        if (!slot->mCrossFadeFlag)
            slot->mAudioSrc->SetVolume(0.f);
        slot->mFadingFlag = true;
    }
    slot->mFadeOutFlag = false;
    // The distance is spread evenly over the fade time: from 0 to 0.8 in 2 seconds is a rise of
    // 0.4 per second. The step is fixed at the start, whereas the goal is read from the slot at
    // each step and may change meanwhile.
    const float step = (slot->mVolume - slot->mAudioSrc->Volume()) * mcFadeStepSeconds / slot->mFadeTime;
    while (slot->mAudioSrc && slot->mAudioSrc->IsPlaying()) {
        AudioSource& source = *slot->mAudioSrc;
        source.SetVolume(source.Volume() + step);
        // Trims the overshoot of the last step, and ends the fade at once if the goal was lowered
        // below the current level.
        if (source.Volume() >= slot->mVolume) {
            source.SetVolume(slot->mVolume);
            break;
        }
        co_yield std::make_shared<YIWaitForSecondsRealTime>(mcFadeStepSeconds);
        slot = GetAudioSrc(sndNr, false);
        // Leaves without touching mFadingFlag, since by now it belongs to the newer fade or has
        // already been cleared.
        if (!slot || slot->mFadeCoRId != id || !slot->mFadingFlag)
            co_return;
    }
    slot->mFadingFlag = false;
}

CorRunner SoundsScript::FadeOutCoR(int sndNr)
{
    AudioSrcClass* slot = GetAudioSrc(sndNr, false);
    if (!slot || !slot->mAudioSrc)
        co_return;
    const uint32_t id = ++slot->mFadeCoRId;
    slot->mFadingFlag = true;
    slot->mFadeOutFlag = true;
    const bool crossFade = slot->mCrossFadeFlag;
    const float target = crossFade ? slot->mVolume : 0.f;
    // Positive for a falling volume: from 0.8 to 0.2 in 3 seconds is a drop of 0.2 per second. An
    // ordinary fade out has zero as its target.
    const float step = (slot->mAudioSrc->Volume() - target) * mcFadeStepSeconds / slot->mFadeTime;
    // An ordinary fade ends here when the volume reaches zero; a cross fade normally ends at the
    // test inside the loop. A source that is not playing skips the loop and goes straight to the
    // final steps.
    while (slot->mAudioSrc && slot->mAudioSrc->Volume() > 0.f && slot->mAudioSrc->IsPlaying()) {
        AudioSource& source = *slot->mAudioSrc;
        source.SetVolume(source.Volume() - step);
        if (crossFade && source.Volume() <= slot->mVolume) {
            source.SetVolume(slot->mVolume);
            break;
        }
        co_yield std::make_shared<YIWaitForSecondsRealTime>(mcFadeStepSeconds);
        slot = GetAudioSrc(sndNr, false);
        if (!slot || slot->mFadeCoRId != id || !slot->mFadingFlag)
            co_return;
    }
    // A cross fade skips this part, so its sound goes on playing at the new level.
    if (!crossFade && slot->mAudioSrc) {
        // Back at full volume, so that the next Play is heard at once.
        if (slot->mFadePauseFlag)
            slot->mAudioSrc->Pause();
        else
            slot->mAudioSrc->Stop();
        slot->mAudioSrc->SetVolume(slot->mVolume);
    }
    slot->mFadingFlag = false;
}

// ---- app-wide operations ----

int SoundsScript::AddSndClip(std::string_view sndName, std::shared_ptr<const platform::AudioClip> sndClip)
{
    SoundsScript* set = Active();
    if (!set)
        return -1;
    set->Sounds.emplace_back(std::string(sndName), std::move(sndClip));
    // The new entry goes to the end, so existing numbers stay valid; its source is made when the
    // sound is first played.
    return static_cast<int>(set->Sounds.size()) - 1;
}

bool SoundsScript::SetAudioSource(int sndNr, Ref<AudioSource> audioSrc)
{
    SoundsScript* set = Active();
    return set && set->SetAudioSrc(sndNr, std::move(audioSrc));
}

int SoundsScript::GetSndNr(std::string_view sndName)
{
    SoundsScript* set = Active();
    return set ? set->NrOf(sndName) : -1;
}

void SoundsScript::Play(int sndNr, bool multiSndsFlag, bool loopFlag, float fadeInTime)
{
    if (SoundsScript* set = Active())
        set->PlayNr(sndNr, multiSndsFlag, loopFlag, fadeInTime);
}

void SoundsScript::Stop(int sndNr, float fadeOutTime)
{
    if (SoundsScript* set = Active())
        set->EndNr(sndNr, fadeOutTime, false);
}

void SoundsScript::StopAll(float fadeOutTime)
{
    if (SoundsScript* set = Active())
        for (size_t i = 0; i < set->mAudioSources.size(); ++i)
            set->EndNr(static_cast<int>(i), fadeOutTime, false);
}

void SoundsScript::Pause(int sndNr, float fadeOutTime)
{
    if (SoundsScript* set = Active())
        set->EndNr(sndNr, fadeOutTime, true);
}

void SoundsScript::PauseAll(float fadeOutTime)
{
    SoundsScript* set = Active();
    if (!set)
        return;
    std::vector<int>& paused = Sets().msPausedSndList;
    paused.clear();
    for (size_t i = 0; i < set->mAudioSources.size(); ++i) {
        const int nr = static_cast<int>(i);
        const AudioSrcClass* slot = set->Slot(nr);
        if (slot && set->IsPlayingNr(nr)
            && (!slot->mFadingFlag || slot->mCrossFadeFlag || !slot->mFadeOutFlag))
            paused.push_back(nr);
        set->EndNr(nr, fadeOutTime, true);
    }
}

void SoundsScript::ResumeAll(float fadeInTime)
{
    SoundsScript* set = Active();
    if (!set)
        return;
    // Taking the list empties it, so a second ResumeAll does not start the sounds again.
    const std::vector<int> paused = std::exchange(Sets().msPausedSndList, {});
    for (int nr : paused) {
        const AudioSrcClass* slot = set->Slot(nr);
        // PlayNr overwrites the loop setting, so the source's present one is read and handed back
        // to it.
        const bool loop = slot && slot->mAudioSrc && slot->mAudioSrc->Loop();
        set->PlayNr(nr, false, loop, fadeInTime);
    }
}

Ref<AudioSource> SoundsScript::GetAudioSource(int sndNr)
{
    SoundsScript* set = Active();
    // Creates the source if needed, which lets a caller adjust a sound before its first play.
    const AudioSrcClass* slot = set ? set->GetAudioSrc(sndNr, true) : nullptr;
    return slot ? slot->mAudioSrc : Ref<AudioSource>();
}

void SoundsScript::SetPitch(int sndNr, float value)
{
    if (Ref<AudioSource> source = GetAudioSource(sndNr))
        source->SetPitch(value);
}

void SoundsScript::SetPitch(float value)
{
    // Goes over the sounds, not the slots, so every sound that has no source yet gets one in order
    // to carry the pitch.
    if (SoundsScript* set = Active())
        for (size_t i = 0; i < set->Sounds.size(); ++i)
            SetPitch(static_cast<int>(i), value);
}

bool SoundsScript::IsPlaying(int sndNr)
{
    SoundsScript* set = Active();
    return set && set->IsPlayingNr(sndNr);
}

bool SoundsScript::IsPlaying()
{
    return !GetSndsPlaying().empty();
}

bool SoundsScript::IsLoop(int sndNr)
{
    SoundsScript* set = Active();
    const AudioSrcClass* slot = set ? set->GetAudioSrc(sndNr, false) : nullptr;
    return slot && slot->mAudioSrc && slot->mAudioSrc->Loop();
}

bool SoundsScript::IsFading(int sndNr)
{
    SoundsScript* set = Active();
    const AudioSrcClass* slot = set ? set->GetAudioSrc(sndNr, false) : nullptr;
    return slot && slot->mFadingFlag;
}

bool SoundsScript::IsFading()
{
    SoundsScript* set = Active();
    if (!set)
        return false;
    // Counts cross fades as well as fades in and out.
    return std::any_of(set->mAudioSources.begin(), set->mAudioSources.end(),
        [](const std::unique_ptr<AudioSrcClass>& slot) { return slot && slot->mFadingFlag; });
}

std::vector<int> SoundsScript::GetSndsPlaying()
{
    std::vector<int> playing;
    SoundsScript* set = Active();
    if (!set)
        return playing;
    // Asks by slot, so the result is in rising order of sound number and queries create no
    // sources.
    for (size_t i = 0; i < set->mAudioSources.size(); ++i)
        if (set->IsPlayingNr(static_cast<int>(i)))
            playing.push_back(static_cast<int>(i));
    return playing;
}

std::string SoundsScript::GetNameBySndNr(int sndNr)
{
    SoundsScript* set = Active();
    if (!set || sndNr < 0 || static_cast<size_t>(sndNr) >= set->Sounds.size())
        return "";
    return set->Sounds[static_cast<size_t>(sndNr)].SndName;
}

float SoundsScript::MasterVolume()
{
    SoundsScript* set = Active();
    return set ? set->mMasterVolume : 1.f;
}

void SoundsScript::SetMasterVolume(float volume, float crossFadeTime)
{
    SoundsScript* set = Active();
    if (!set)
        return;
    // Stored first because SetVolumeNr multiplies by it. Passing the unchanged local volume
    // recomputes the product: local 0.5 with a new master of 0.4 gives 0.2, and GetVolume still
    // reports 0.5. Slots made later pick up the new master volume by themselves.
    set->mMasterVolume = volume;
    for (size_t i = 0; i < set->mAudioSources.size(); ++i)
        if (const AudioSrcClass* slot = set->Slot(static_cast<int>(i)))
            set->SetVolumeNr(static_cast<int>(i), slot->mLocalVolume, crossFadeTime);
}

void SoundsScript::SetVolume(int sndNr, float volume, float crossFadeTime)
{
    if (SoundsScript* set = Active())
        set->SetVolumeNr(sndNr, volume, crossFadeTime);
}

float SoundsScript::GetVolume(int sndNr)
{
    SoundsScript* set = Active();
    if (!set)
        return 1.f;
    const AudioSrcClass* slot = set->GetAudioSrc(sndNr, false);
    // Reports the local volume without the master volume. A sound that has no slot gives 0,
    // whereas a missing set gives 1.
    return slot ? slot->mLocalVolume : 0.f;
}

std::shared_ptr<const platform::AudioClip> SoundsScript::GetClip(std::string_view sndName)
{
    SoundsScript* set = Active();
    const int nr = set ? set->NrOf(sndName) : -1;
    // A missing set also yields -1, so the set is dereferenced only when it exists.
    return nr < 0 ? nullptr : set->Sounds[static_cast<size_t>(nr)].SndClip;
}

float SoundsScript::GetClipLength(int sndNr)
{
    SoundsScript* set = Active();
    // Checked against Sounds directly, so the length is known before the sound has a source.
    if (!set || sndNr < 0 || static_cast<size_t>(sndNr) >= set->Sounds.size())
        return 0.f;
    const auto& clip = set->Sounds[static_cast<size_t>(sndNr)].SndClip;
    return clip ? clip->Length() : 0.f;
}

bool SoundsScript::Activate(const Ref<SoundsScript>& found, bool deleteAllAudioSrcFlag)
{
    if (!found)
        return false;
    // Choosing the active set again succeeds without deleting its sources or forgetting its paused
    // sounds.
    if (found.Get() == Active())
        return true;
    Registry& sets = Sets();
    // Has to come before the switch, while Active still means the outgoing set. Without the flag
    // that set's sources are left as they are.
    if (deleteAllAudioSrcFlag && Active())
        Active()->DeleteAllAudioSrc();
    // The numbers index the outgoing set's sounds; kept, they would make ResumeAll start unrelated
    // sounds of the new one.
    sets.msPausedSndList.clear();
    sets.msSingleton = found;
    return true;
}

bool SoundsScript::SetActiveSoundsScript(std::string_view name, bool deleteAllAudioSrcFlag)
{
    const auto& names = Sets().msSoundsScriptNameList;
    const auto it = names.find(name);
    // An unregistered name gives false and leaves the active set in place.
    return it != names.end() && Activate(it->second, deleteAllAudioSrcFlag);
}

bool SoundsScript::SetActiveSoundsScript(LanguageId language, bool deleteAllAudioSrcFlag)
{
    const auto& languages = Sets().msSoundsScriptLanguageList;
    const auto it = languages.find(language);
    // Awake registers no set under Unknown, so asking for it gives false.
    return it != languages.end() && Activate(it->second, deleteAllAudioSrcFlag);
}

} // namespace kwo
