/*
 * Sums the voices of one app into interleaved stereo, either when a device asks through Render or
 * by catching up with the app's clock into a capture buffer. Adding, removing, changing or reading
 * first renders the time already passed, so each change takes effect at its own moment. One mutex
 * guards the voices, the buffer and the frame counter; the methods ending in Locked expect it to
 * be held and must not take it again.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioClip.h"
#include "platform/base/AppContext.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cmath>

namespace kwo::platform {

namespace {

// Shared ownership lets a source keep its mixer alive independently of the app context.
struct Slot {
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
};

// The clip's channel c at a fractional frame, read linearly between frames;
// past the last frame a looping clip reads its first, another its last.
float SampleAt(const AudioClip& clip, double position, int channel, bool loop)
{
    const int frames = clip.Samples();
    // A mono clip answers its only channel for both left and right.
    const int c = std::min(channel, clip.Channels() - 1);
    const int i = static_cast<int>(position);
    // At position 2.25 the result is frame 2 plus a quarter of the difference to frame 3.
    const double frac = position - i;
    const float a = clip.At(i, c);
    if (frac == 0.0)
        return a;
    const int next = i + 1 < frames ? i + 1 : (loop ? 0 : i);
    const float b = clip.At(next, c);
    return a + static_cast<float>((b - a) * frac);
}

// Clip frames to advance per output frame: a 22050 Hz clip at pitch 1 moves 0.5. A negative pitch
// counts as 0, so the position stands still.
double Step(const AudioClip& clip, float pitch)
{
    return std::max(0.f, pitch) * clip.Frequency() / static_cast<double>(AudioMixer::kFrequency);
}

// Mixes one clip from position into out; false when a clip that does not
// loop ran out (position is then past its end).
bool MixClip(
    const AudioClip& clip, double& position, float gain, float pitch, bool loop, float* out, size_t frames)
{
    const double step = Step(clip, pitch);
    const auto length = static_cast<double>(clip.Samples());
    for (size_t f = 0; f < frames; ++f) {
        if (position >= length) {
            if (!loop)
                return false;
            // fmod keeps the overshoot, so a loop stays in time: position 100.5 in a 100-frame
            // clip becomes 0.5.
            position = std::fmod(position, length);
        }
        // Adds to what other voices have written; RenderLocked clears the buffer beforehand.
        out[2 * f] += SampleAt(clip, position, 0, loop) * gain;
        out[2 * f + 1] += SampleAt(clip, position, 1, loop) * gain;
        position += step;
    }
    // Reports a clip that ended exactly with this buffer now, not at the next render.
    if (position >= length && !loop)
        return false;
    return true;
}

// Advances as MixClip would but without producing samples. From position 10, skipping 100 frames
// at step 1 in a looping 50-frame clip gives 110, which wraps to 10.
bool SkipClip(const AudioClip& clip, double& position, float pitch, bool loop, double frames)
{
    position += Step(clip, pitch) * frames;
    const auto length = static_cast<double>(clip.Samples());
    if (position < length)
        return true;
    if (!loop)
        return false;
    position = std::fmod(position, length);
    return true;
}

void FinishIfEnded(AudioVoice& v, bool running)
{
    if (!running) {
        v.state = AudioVoice::State::Stopped;
        v.position = 0.0;
    }
}

} // namespace

AudioMixer& AudioMixer::Current()
{
    return *AppContext::Current().Get<Slot>().mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::CurrentShared()
{
    return AppContext::Current().Get<Slot>().mixer;
}

void AudioMixer::Add(const std::shared_ptr<AudioVoice>& voice)
{
    std::lock_guard lock(mMutex);
    // Time before this moment is rendered without the new voice.
    CatchUpLocked();
    if (std::find(mVoices.begin(), mVoices.end(), voice) == mVoices.end())
        mVoices.push_back(voice);
}

void AudioMixer::Remove(const std::shared_ptr<AudioVoice>& voice)
{
    std::lock_guard lock(mMutex);
    // The voice is still heard up to now; only later frames lose it.
    CatchUpLocked();
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
}

void AudioMixer::Render(std::span<float> out)
{
    std::lock_guard lock(mMutex);
    RenderLocked(out.data(), out.size() / kChannels);
}

void AudioMixer::RenderLocked(float* out, size_t frames)
{
    std::fill(out, out + frames * kChannels, 0.f);
    for (const std::shared_ptr<AudioVoice>& voice : mVoices) {
        AudioVoice& v = *voice;
        // The length check also keeps fmod from dividing by zero on a looping clip.
        if (v.state == AudioVoice::State::Playing && v.clip && v.clip->Samples() > 0)
            FinishIfEnded(v, MixClip(*v.clip, v.position, v.volume, v.pitch, v.loop, out, frames));
        // One-shots run whatever the voice's state, so pausing the main clip does not hold them.
        // Finished ones are only marked by an empty clip here and erased after the loop, which
        // keeps the iteration valid.
        for (auto& shot : v.oneShots) {
            if (!MixClip(*shot.clip, shot.position, v.volume * shot.volumeScale, v.pitch, false, out, frames))
                shot.clip.reset();
        }
        std::erase_if(v.oneShots, [](const AudioVoice::OneShot& s) { return !s.clip; });
    }
}

void AudioMixer::SkipLocked(double frames)
{
    for (const std::shared_ptr<AudioVoice>& voice : mVoices) {
        AudioVoice& v = *voice;
        if (v.state == AudioVoice::State::Playing && v.clip && v.clip->Samples() > 0)
            FinishIfEnded(v, SkipClip(*v.clip, v.position, v.pitch, v.loop, frames));
        for (auto& shot : v.oneShots)
            if (!SkipClip(*shot.clip, shot.position, v.pitch, false, frames))
                shot.clip.reset();
        std::erase_if(v.oneShots, [](const AudioVoice::OneShot& s) { return !s.clip; });
    }
}

void AudioMixer::CatchUpLocked()
{
    if (mDevicePulls)
        return;
    // Computed from the absolute time, so rounding errors do not add up over many calls.
    const auto target = static_cast<int64_t>(std::llround(Time::RealtimeSinceStartup() * kFrequency));
    // On the first call, after a device has stopped pulling, or when the clock went back, there is
    // no usable gap: counting restarts from now.
    if (mRenderedFrames < 0 || target < mRenderedFrames) {
        mRenderedFrames = target;
        return;
    }
    int64_t gap = target - mRenderedFrames;
    mRenderedFrames = target;
    if (gap == 0)
        return;
    const auto keep = static_cast<int64_t>(kCaptureSeconds * kFrequency);
    // After 100 s without a call the gap is 4,410,000 frames: 3,087,000 are skipped and the last
    // 1,323,000 mixed. The skip must come first, so that the voices stand at the right position
    // for the mixed part.
    if (gap > keep) {
        SkipLocked(static_cast<double>(gap - keep));
        gap = keep;
    }
    const size_t start = mCaptured.size();
    mCaptured.resize(start + static_cast<size_t>(gap) * kChannels);
    RenderLocked(mCaptured.data() + start, static_cast<size_t>(gap));
    // Trimmed in halves, so keeping the last seconds costs no copy per render.
    const auto limit = static_cast<size_t>(keep) * kChannels;
    // The limit is 2,646,000 samples, so the buffer may grow to twice that before it is cut;
    // Captured therefore trims its own copy again.
    if (mCaptured.size() > 2 * limit)
        mCaptured.erase(mCaptured.begin(), mCaptured.end() - static_cast<std::ptrdiff_t>(limit));
}

std::vector<float> AudioMixer::Captured()
{
    std::lock_guard lock(mMutex);
    CatchUpLocked();
    const auto limit = static_cast<size_t>(kCaptureSeconds * kFrequency) * kChannels;
    if (mCaptured.size() > limit)
        return {mCaptured.end() - static_cast<std::ptrdiff_t>(limit), mCaptured.end()};
    return mCaptured;
}

void AudioMixer::ClearCaptured()
{
    std::lock_guard lock(mMutex);
    // Without this, sound from before the clear would be rendered by the next call and land in the
    // new capture.
    CatchUpLocked();
    mCaptured.clear();
}

void AudioMixer::SetDevicePulls(bool pulls)
{
    std::lock_guard lock(mMutex);
    // Runs under the old mode, so time up to the switch to a device is still captured.
    CatchUpLocked();
    mDevicePulls = pulls;
    // Forgets the old count, so the time the device played is not rendered a second time into the
    // capture.
    if (!pulls)
        mRenderedFrames = -1;
}

} // namespace kwo::platform
