/*
 * Plays a constant-level clip through sources made by ToolkitSound once the hook is installed, and
 * measures the loudness in the mixer's captured samples. Each measurement follows some harness
 * steps, and reading it empties the capture for the next one. The factory is set statically, so
 * the test clears it at the end.
 */
#include "app/ToolkitSoundHook.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/harness/Harness.h"
#include "platform/scene/GameObject.h"
#include "render/ToolkitSound.h"
#include "sound/SoundsScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace kwo {
namespace {

using platform::AudioMixer;

// Averages every second sample, the left channel of interleaved stereo; an empty capture gives 0
// instead of a division by zero.
float MeanLeft()
{
    const std::vector<float> out = AudioMixer::Current().Captured();
    AudioMixer::Current().ClearCaptured();
    double sum = 0;
    for (size_t i = 0; i < out.size(); i += 2)
        sum += out[i];
    return out.empty() ? 0.f : static_cast<float>(sum / static_cast<double>(out.size() / 2));
}

TEST(ToolkitSoundHookTest, DigitSoundsPlayTheActiveSetsClipAtItsMasterVolume)
{
    platform::Harness phone;
    const auto tick = platform::AudioClip::Create("Tick", 44100, 1, 44100, std::vector<float>(44100, 0.5f));
    phone.Boot([&](platform::Scene&) {
        auto* set = platform::GameObject::Create("Sounds")->AddComponent<SoundsScript>();
        set->Sounds = {{"Tick", tick}};
        set->DefaultMasterVolume = 0.5f;
        InstallToolkitSound();
    });
    std::unique_ptr<ToolkitSound::Source> source = ToolkitSound::CreateSource("Tick");
    std::unique_ptr<ToolkitSound::Source> unknown = ToolkitSound::CreateSource("Nope");
    // Empties the capture, so the next mean holds only what is mixed after this point.
    MeanLeft();
    source->SetVolume(0.8f);
    source->Play();
    unknown->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(unknown->IsPlaying()) << "a name the set does not know stays silent";
    phone.Step(10);
    // 0.5 clip level times 0.8 source volume times 0.5 master volume gives 0.2.
    EXPECT_NEAR(MeanLeft(), 0.5f * 0.8f * 0.5f, 1e-4);
    source->Stop();
    phone.Step(10);
    EXPECT_EQ(MeanLeft(), 0.f);
    ToolkitSound::SetFactory({});
}

} // namespace
} // namespace kwo
