/*
 * Keeps a source's settings in its own fields and mirrors them into a voice shared with the mixer.
 * The voice is made on first use, even by a query, and then reached through Change, which brings
 * the mix up to now and holds the mixer's lock. Playback state and position live in the voice
 * alone.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace kwo::platform {

// The mixer shares ownership of the voice, so it would go on playing if it were not removed.
AudioSource::~AudioSource()
{
    if (mMixer && mVoice)
        mMixer->Remove(mVoice);
}

AudioVoice& AudioSource::Voice() const
{
    if (!mVoice) {
        // Filled in before Add, because from then on another thread may render it. The mixer is
        // remembered, so later calls reach the same one even if the current app changes.
        mVoice = std::make_shared<AudioVoice>();
        mVoice->clip = mClip;
        mVoice->volume = mVolume;
        mVoice->pitch = mPitch;
        mVoice->loop = mLoop;
        mMixer = AudioMixer::CurrentShared();
        mMixer->Add(mVoice);
    }
    return *mVoice;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip)
{
    // Set before Change, which may create the voice from these fields. One-shots already sounding
    // are left alone.
    mClip = std::move(clip);
    Change([&](AudioVoice& v) {
        // A new clip starts over, as a channel that is handed other data.
        v.clip = mClip;
        v.state = AudioVoice::State::Stopped;
        v.position = 0.0;
    });
}

void AudioSource::SetVolume(float volume)
{
    mVolume = std::clamp(volume, 0.f, 1.f);
    Change([&](AudioVoice& v) { v.volume = mVolume; });
}

void AudioSource::SetPitch(float pitch)
{
    mPitch = std::clamp(pitch, -3.f, 3.f);
    Change([&](AudioVoice& v) { v.pitch = mPitch; });
}

void AudioSource::SetLoop(bool loop)
{
    mLoop = loop;
    Change([&](AudioVoice& v) { v.loop = mLoop; });
}

void AudioSource::Play()
{
    Change([](AudioVoice& v) {
        // A stopped voice keeps its position, so SetTimeSamples before Play chooses the starting
        // point.
        if (v.state != AudioVoice::State::Stopped)
            v.position = 0.0;
        v.state = AudioVoice::State::Playing;
    });
}

void AudioSource::Pause()
{
    Change([](AudioVoice& v) {
        if (v.state == AudioVoice::State::Playing)
            v.state = AudioVoice::State::Paused;
    });
}

void AudioSource::UnPause()
{
    Change([](AudioVoice& v) {
        if (v.state == AudioVoice::State::Paused)
            v.state = AudioVoice::State::Playing;
    });
}

void AudioSource::Stop()
{
    Change([](AudioVoice& v) {
        // A paused voice keeps its position here, so a later Play continues from it.
        if (v.state == AudioVoice::State::Playing)
            v.position = 0.0;
        v.state = AudioVoice::State::Stopped;
        v.oneShots.clear();
    });
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale)
{
    if (!clip || clip->Samples() == 0)
        return;
    Change([&](AudioVoice& v) { v.oneShots.push_back({std::move(clip), 0.0, std::max(0.f, volumeScale)}); });
}

bool AudioSource::IsPlaying() const
{
    // Going through Change matters for a query too: without a device, a clip that ran out since
    // the last call is first brought to its end and then reads as stopped.
    return Change([](AudioVoice& v) { return v.state == AudioVoice::State::Playing || !v.oneShots.empty(); });
}

bool AudioSource::IsPaused() const
{
    return Change([](AudioVoice& v) { return v.state == AudioVoice::State::Paused; });
}

int AudioSource::TimeSamples() const
{
    return Change([](AudioVoice& v) { return static_cast<int>(v.position); });
}

void AudioSource::SetTimeSamples(int frames)
{
    Change([&](AudioVoice& v) {
        const int length = v.clip ? v.clip->Samples() : 0;
        // Limits to the last frame: for 100 frames, 250 becomes 99; without a clip the result is
        // 0.
        v.position = std::clamp(frames, 0, std::max(0, length - 1));
    });
}

void AudioSource::OnEnable()
{
    if (PlayOnAwake && mClip)
        Play();
}

void AudioSource::OnDestroy()
{
    if (mMixer && mVoice) {
        mMixer->Remove(mVoice);
        // With the voice gone, the destructor has nothing left to remove.
        mVoice.reset();
    }
}

} // namespace kwo::platform
