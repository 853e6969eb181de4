/*
 * Builds immutable clips by a chain: Load reads a file and hands the bytes to Decode, which
 * converts them to the mixer's format and ends in Create. Create is the one place that checks the
 * sizes, and failures come back as null.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/device/File.h"

namespace kwo::platform {

std::shared_ptr<AudioClip> AudioClip::Create(
    std::string name, int frames, int channels, int frequency, std::vector<float> samples)
{
    // The product is taken in size_t, so large frame counts do not overflow int.
    if (frames <= 0 || channels < 1 || channels > 2 || frequency <= 0
        || samples.size() != static_cast<size_t>(frames) * static_cast<size_t>(channels))
        return nullptr;
    // make_shared cannot reach the private constructor, hence the plain new.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->mName = std::move(name);
    clip->mFrames = frames;
    clip->mChannels = channels;
    clip->mFrequency = frequency;
    clip->mData = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name)
{
    AudioSystem::Decoded decoded = AudioSystem::DecodeToMixerFormat(bytes);
    if (decoded.samples.empty()) {
        Log::Warning("Sound " + name + " could not be decoded: "
            + (decoded.error.empty() ? std::string("no samples") : decoded.error));
        return nullptr;
    }
    // Rounds down to whole stereo frames, and the resize drops a leftover sample so that Create's
    // size check holds: 7 samples become 3 frames and 6 samples.
    const auto frames = static_cast<int>(decoded.samples.size() / AudioMixer::kChannels);
    decoded.samples.resize(static_cast<size_t>(frames) * AudioMixer::kChannels);
    return Create(
        std::move(name), frames, AudioMixer::kChannels, AudioMixer::kFrequency, std::move(decoded.samples));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path)
{
    const std::optional<std::vector<uint8_t>> bytes = File::ReadAllBytes(path, 64ull * 1024 * 1024);
    if (!bytes) {
        Log::Warning("Sound file " + path + " could not be read");
        return nullptr;
    }
    // The clip is named after the last path part: "sounds/click.ogg" gives "click.ogg".
    const size_t slash = path.rfind('/');
    return Decode(*bytes, slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace kwo::platform
