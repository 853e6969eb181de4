// The mix of one app's audio sources into 44100 Hz stereo float samples.
//
// Each AudioSource plays through a voice of its app's mixer. When a device
// plays the mix (AudioSystem::PlayThroughDevice) its callback pulls samples;
// otherwise (headless, tests) the mixer renders up to the app's real time
// whenever a voice changes or the output is read, into a capture buffer
// that keeps the last kCaptureSeconds. So a volume set at a moment applies
// from that moment, and a test that steps frames on a fake clock reads
// exactly what would have been heard:
//
//   auto& mixer = AudioMixer::Current();
//   mixer.ClearCaptured();
//   phone.StepSeconds(1.0);
//   std::vector<float> out = mixer.Captured();   // L, R, L, R, ...
//
// A long pause with nothing read is not rendered sample by sample: voices
// skip ahead and only the part that the capture keeps is mixed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kwo::platform {

class AudioClip;

// One playback channel's state, shared by its AudioSource and the mixer.
struct AudioVoice {
    enum class State : uint8_t { Stopped, Playing, Paused };
    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;
        float volumeScale = 1.f;
    };
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    State state = State::Stopped;
    // In frames of the clip.
    double position = 0.0;
    std::vector<OneShot> oneShots;
};

class AudioMixer {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;
    static constexpr double kCaptureSeconds = 30.0;

    // The current app's mixer.
    static AudioMixer& Current();
    static std::shared_ptr<AudioMixer> CurrentShared();

    void Add(const std::shared_ptr<AudioVoice>& voice);
    void Remove(const std::shared_ptr<AudioVoice>& voice);

    // Every change of a voice goes through here: the mix is brought up to
    // now first, then f runs under the mixer's lock.
    template <class F> auto Change(F&& f)
    {
        std::lock_guard lock(mMutex);
        CatchUpLocked();
        return f();
    }

    // Renders `frames` frames into out (interleaved stereo), advancing every
    // voice; the device callback and tests of the mix itself call it.
    void Render(std::span<float> out);

    // The headless output since the last clear (at most kCaptureSeconds).
    std::vector<float> Captured();
    void ClearCaptured();
    // While a device pulls, nothing is captured.
    void SetDevicePulls(bool pulls);

private:
    void CatchUpLocked();
    void RenderLocked(float* out, size_t frames);
    void SkipLocked(double frames);

    std::mutex mMutex;
    std::vector<std::shared_ptr<AudioVoice>> mVoices;
    std::vector<float> mCaptured;
    // Output frames rendered for the app's real time so far.
    int64_t mRenderedFrames = -1;
    bool mDevicePulls = false;
};

} // namespace kwo::platform
