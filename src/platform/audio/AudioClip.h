// Sound data: interleaved float samples at a frequency, with a length in
// seconds and a number of sample frames.
//
//   auto tone = AudioClip::Create("Beep", frames, 1, 44100, samples);
//   auto clip = AudioClip::Load("sounds/click.ogg");   // WAV or OGG
//
// Loading decodes through SDL2_mixer (AudioSystem) into the mixer's format,
// 44100 Hz stereo; Create keeps what it is given. A clip never changes once
// made, so the mixer may read it from the audio thread without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kwo::platform {

class AudioClip {
public:
    // Null for no frames, channels outside 1..2, a frequency of 0 or a
    // sample count that is not frames × channels.
    static std::shared_ptr<AudioClip> Create(
        std::string name, int frames, int channels, int frequency, std::vector<float> samples);
    // Null when the file cannot be read or decoded.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name);

    const std::string& Name() const { return mName; }
    int Frequency() const { return mFrequency; }
    int Channels() const { return mChannels; }
    // The number of sample frames (one sample per channel each).
    int Samples() const { return mFrames; }
    float Length() const { return static_cast<float>(mFrames) / static_cast<float>(mFrequency); }
    // Channel c of frame f.
    float At(int frame, int channel) const { return mData[static_cast<size_t>(frame * mChannels + channel)]; }

private:
    AudioClip() = default;
    std::string mName;
    int mFrequency = 44100;
    int mChannels = 2;
    int mFrames = 0;
    std::vector<float> mData;
};

} // namespace kwo::platform
