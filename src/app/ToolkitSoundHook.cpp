/*
 * Lets the toolkit play clips of the active sound set by registering a factory that makes one
 * source per clip name. Each source owns a voice that it adds to the mixer current at its creation
 * and removes from that same mixer when destroyed. The mixer shares the voice, so its fields are
 * read and written inside AudioMixer::Change.
 */
#include "app/ToolkitSoundHook.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "render/ToolkitSound.h"
#include "sound/SoundsScript.h"

#include <algorithm>
#include <memory>
#include <string>

namespace kwo {

namespace {

using platform::AudioMixer;
using platform::AudioVoice;

class SoundSetSource final : public ToolkitSound::Source {
public:
    explicit SoundSetSource(std::string clip)
        : mClip(std::move(clip))
        , mVoice(std::make_shared<AudioVoice>())
        , mMixer(AudioMixer::CurrentShared())
    {
        mMixer->Add(mVoice);
    }
    ~SoundSetSource() override { mMixer->Remove(mVoice); }

    void Play() override
    {
        // Looked up at each play: the active set may have changed with the
        // language.
        std::shared_ptr<const platform::AudioClip> clip = SoundsScript::GetClip(mClip);
        // mVolume keeps the source's own share, without the master volume: 0.5 at a master of 0.8
        // plays at 0.4. A changed master volume reaches the voice at the next Play or SetVolume.
        const float volume = mVolume * SoundsScript::MasterVolume();
        mMixer->Change([&] {
            mVoice->clip = std::move(clip);
            mVoice->volume = volume;
            mVoice->position = 0.0;
            // A null clip leaves the voice stopped, so IsPlaying answers false right after Play.
            mVoice->state = mVoice->clip ? AudioVoice::State::Playing : AudioVoice::State::Stopped;
        });
    }
    void Stop() override
    {
        mMixer->Change([&] {
            mVoice->state = AudioVoice::State::Stopped;
            mVoice->position = 0.0;
        });
    }
    bool IsPlaying() const override
    {
        return mMixer->Change([&] { return mVoice->state == AudioVoice::State::Playing; });
    }
    void SetLoop(bool loopFlag) override
    {
        mMixer->Change([&] { mVoice->loop = loopFlag; });
    }
    bool Loop() const override
    {
        return mMixer->Change([&] { return mVoice->loop; });
    }
    void SetVolume(float volume) override
    {
        mVolume = std::clamp(volume, 0.f, 1.f);
        const float effective = mVolume * SoundsScript::MasterVolume();
        mMixer->Change([&] { mVoice->volume = effective; });
    }

private:
    std::string mClip;
    float mVolume = 1.f;
    std::shared_ptr<AudioVoice> mVoice;
    std::shared_ptr<AudioMixer> mMixer;
};

} // namespace

void InstallToolkitSound()
{
    ToolkitSound::SetFactory([](const std::string& clip) -> std::unique_ptr<ToolkitSound::Source> {
        // An empty name gets no source at all, and so no voice in the mixer.
        if (clip.empty())
            return nullptr;
        return std::make_unique<SoundSetSource>(clip);
    });
}

} // namespace kwo
