/*
 * Plays clips of constant level through the sound set and measures the captured mix, so that
 * volumes, fades and pauses turn into numbers. The fixture boots a harness with one set named
 * Main, and the static calls act on whichever set is active. Frames moves time and fills the
 * capture buffer, and the meter reads and empties it, so a reading covers just the frames since
 * the one before. Two tests at the end check the decoding of WAV and Ogg data without a sound set.
 */
#include "sound/SoundsScript.h"

#include "OggWriter.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"
#include "platform/base/Log.h"
#include "platform/harness/Harness.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kwo {
namespace {

using platform::AudioClip;
using platform::AudioMixer;
using platform::AudioSource;
using platform::GameObject;
using platform::Ref;

// Frames of 16 ms: four of them are exactly one fade step.
constexpr float kFrame = 0.016f;
// Half of full scale, so two sounds at full volume add up to 1.0 and not beyond.
constexpr float kLevel = 0.5f;

// A constant signal written as a WAV and decoded like a packaged sound, so
// the mix shows the volume as a number: level × volume.
std::shared_ptr<AudioClip> ConstantClip(const std::string& name, float seconds, float level = kLevel)
{
    const auto frames = static_cast<size_t>(seconds * AudioMixer::kFrequency);
    // Two values for each frame, left and right interleaved, both at the same level.
    const std::vector<float> samples(frames * 2, level);
    // Storing 16-bit samples shifts the level by no more than about 1/32768, which is why steady
    // levels are compared within 1e-4.
    const std::vector<uint8_t> wav = platform::EncodeWav16(samples, 2, AudioMixer::kFrequency);
    return AudioClip::Decode(wav, name);
}

// The mean level of the left channel over the samples captured since the
// last call.
struct Meter {
    float Take()
    {
        const std::vector<float> out = AudioMixer::Current().Captured();
        AudioMixer::Current().ClearCaptured();
        double sum = 0;
        size_t n = 0;
        // Steps by two to read only the left samples; n counts frames, not values.
        for (size_t i = 0; i < out.size(); i += 2, ++n)
            sum += out[i];
        // An empty buffer also answers 0, so a check for silence must step some frames first.
        return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.f;
    }
};

class SoundsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop = ConstantClip("Loop", 3.f);
        shortClip = ConstantClip("Short", 0.5f);
        ASSERT_TRUE(loop && shortClip);
        // Name and sounds are filled in inside the boot callback, before the set wakes and builds
        // its name index. The numbers follow the list: Loop 0, Short 1, Other 2. Other shares
        // Loop's clip but has a slot of its own.
        phone.Boot([&](platform::Scene&) {
            set = GameObject::Create("Sounds")->AddComponent<SoundsScript>();
            set->Name = "Main";
            set->Sounds = {{"Loop", loop}, {"Short", shortClip}, {"Other", loop}};
        });
        AudioMixer::Current().ClearCaptured();
    }
    void Frames(int n) { phone.Step(n, kFrame); }
    float Vol(int nr) { return SoundsScript::GetAudioSource(nr)->Volume(); }

    platform::Harness phone;
    std::shared_ptr<AudioClip> loop;
    std::shared_ptr<AudioClip> shortClip;
    // Not owned: the component belongs to the scene and is gone once its object is destroyed.
    SoundsScript* set = nullptr;
    Meter meter;
};

TEST_F(SoundsScriptTest, PlaysAtTheSlotVolumeAndTheMasterVolumeScalesIt)
{
    ASSERT_EQ(SoundsScript::Active(), set);
    EXPECT_EQ(SoundsScript::GetSndNr("Short"), 1);
    SoundsScript::Play("Loop", true);
    Frames(10);
    EXPECT_NEAR(meter.Take(), kLevel, 1e-4);
    SoundsScript::SetVolume("Loop", 0.5f);
    Frames(10);
    EXPECT_NEAR(meter.Take(), kLevel * 0.5f, 1e-4);
    // Halves every existing slot at once; a sound without a slot gets the
    // master volume when it is first played.
    SoundsScript::SetMasterVolume(0.5f, 0.f);
    // The source carries the sound's own volume times the master volume: 0.5 × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Vol(0), 0.25f);
    Frames(10);
    EXPECT_NEAR(meter.Take(), kLevel * 0.25f, 1e-4);
    SoundsScript::Play("Other");
    EXPECT_FLOAT_EQ(Vol(2), 0.5f);
    EXPECT_EQ(SoundsScript::GetSndsPlaying(), (std::vector<int>{0, 2}));
    Frames(10);
    // Loop at 0.25 and Other at 0.5 make 0.75, so the meter shows 0.375.
    EXPECT_NEAR(meter.Take(), kLevel * 0.75f, 1e-4) << "two sounds add up";
    // GetVolume answers the sound's own volume without the master, unlike Vol, which reads 0.25
    // from the source.
    EXPECT_FLOAT_EQ(SoundsScript::GetVolume("Loop"), 0.5f);
    EXPECT_FLOAT_EQ(SoundsScript::GetVolume("Short"), 0.f) << "no slot yet";
    EXPECT_FLOAT_EQ(SoundsScript::GetClipLength("Short"), 0.5f);
    EXPECT_FLOAT_EQ(SoundsScript::MasterVolume(), 0.5f);
}

TEST_F(SoundsScriptTest, FadeInRisesInStepsAndEndsExactlyAtTheVolume)
{
    (void)SoundsScript::GetAudioSource(0);
    SoundsScript::SetVolume(0, 0.8f);
    // A fade step is 0.064 s, so a one-second fade to 0.8 rises by 0.8 × 0.064 = 0.0512 a step.
    // The first step is taken within this call, which is why the list of volumes starts with
    // 0.0512 and not 0.
    SoundsScript::Play(0, false, true, 1.f);
    EXPECT_TRUE(SoundsScript::IsFading(0));
    std::vector<float> volumes{Vol(0)};
    std::vector<float> levels;
    meter.Take();
    // The size limit ends the loop if a fade never finishes.
    while (SoundsScript::IsFading(0) && volumes.size() < 40) {
        Frames(4);
        levels.push_back(meter.Take());
        volumes.push_back(Vol(0));
    }
    // 0.8 / 0.0512 = 15.6: fifteen whole steps, then the last one lands on 0.8.
    ASSERT_EQ(volumes.size(), 16u);
    for (size_t i = 0; i + 1 < volumes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(volumes[i], 0.0512f * static_cast<float>(i + 1), 1e-5);
        // What was heard in each step is the volume of that step.
        EXPECT_NEAR(levels[i], kLevel * volumes[i], 2e-3);
    }
    EXPECT_EQ(volumes.back(), 0.8f) << "the last step lands on the volume, not past it";
}

TEST_F(SoundsScriptTest, FadeOutStopsAndPutsTheVolumeBack)
{
    SoundsScript::Play(0, true);
    Frames(4);
    SoundsScript::Stop(0, 0.5f);
    int frames = 0;
    while (SoundsScript::IsFading(0) && frames < 200) {
        Frames(1);
        ++frames;
    }
    // Half a second is 7.8 fade steps, so the end falls on a step near 0.5 s; the tolerance is a
    // little more than one step.
    EXPECT_NEAR(frames * kFrame, 0.5f, 0.08f);
    EXPECT_FALSE(SoundsScript::IsPlaying(0));
    EXPECT_FLOAT_EQ(Vol(0), 1.f) << "the next Play starts at full volume";
    // Throws away what was heard during the fade, so that the next reading can be exactly zero.
    meter.Take();
    Frames(10);
    EXPECT_EQ(meter.Take(), 0.f);
    SoundsScript::Play(0);
    Frames(4);
    EXPECT_NEAR(meter.Take(), kLevel, 1e-4);
}

TEST_F(SoundsScriptTest, ANewerFadeEndsTheOlderOne)
{
    SoundsScript::Play(0, true);
    Frames(4);
    SoundsScript::Stop(0, 1.f);
    // Twelve frames are three fade steps, enough to bring the volume visibly below 1.
    Frames(12);
    const float faded = Vol(0);
    ASSERT_LT(faded, 1.f);
    // A fade-in takes over from where the fade-out is; the fade-out would
    // otherwise stop the sound.
    SoundsScript::Play(0, false, true, 0.5f);
    // 1.6 s lie beyond the end of the fade-in and also beyond the moment when the old one-second
    // fade-out would have stopped the sound. The 3 s clip has not run out by then, although it
    // does not loop.
    Frames(100);
    EXPECT_TRUE(SoundsScript::IsPlaying(0));
    EXPECT_FALSE(SoundsScript::IsFading(0));
    EXPECT_FLOAT_EQ(Vol(0), 1.f);
    // A plain Play settles a running fade at once.
    SoundsScript::Stop(0, 1.f);
    Frames(8);
    SoundsScript::Play(0, true);
    EXPECT_FALSE(SoundsScript::IsFading(0));
    // Longer than the cancelled one-second fade. The sound loops now, so only a surviving fade-out
    // could stop it.
    Frames(100);
    EXPECT_TRUE(SoundsScript::IsPlaying(0));
}

TEST_F(SoundsScriptTest, PausedSoundContinuesWherePausedAndStopRewindsIt)
{
    SoundsScript::Play(0);
    Frames(30);
    SoundsScript::Pause(0);
    const int position = SoundsScript::GetAudioSource(0)->TimeSamples();
    EXPECT_GT(position, 0);
    Frames(30);
    EXPECT_EQ(SoundsScript::GetAudioSource(0)->TimeSamples(), position);
    // The reading spans the 30 frames played and the 30 paused, so it only has to be above zero.
    EXPECT_EQ(meter.Take() > 0.f, true);
    SoundsScript::Play(0);
    // Play after Pause goes on from the same sample; the position is compared before any frame can
    // move it.
    EXPECT_EQ(SoundsScript::GetAudioSource(0)->TimeSamples(), position);
    Frames(5);
    SoundsScript::Pause(0);
    // Stopping a sound that is already paused must still rewind it.
    SoundsScript::Stop(0);
    EXPECT_EQ(SoundsScript::GetAudioSource(0)->TimeSamples(), 0);
    // A short sound that ran out is not playing.
    SoundsScript::Play("Short");
    // 40 frames are 0.64 s, more than the clip's 0.5 s.
    Frames(40);
    EXPECT_FALSE(SoundsScript::IsPlaying("Short"));
}

TEST_F(SoundsScriptTest, PauseAllResumesOnlyWhatWasAudibleWithItsLoopFlag)
{
    SoundsScript::Play(0, true);
    SoundsScript::Play(2, false);
    SoundsScript::Play(1, false);
    Frames(2);
    // By the pause the short clip has played three frames, about 0.05 s of 0.5 s. If it is missing
    // after the resume, that is due to its fade-out and not to its end.
    SoundsScript::Stop(1, 1.f);
    Frames(1);
    ASSERT_TRUE(SoundsScript::IsFading(1));
    SoundsScript::PauseAll();
    EXPECT_FALSE(SoundsScript::IsPlaying());
    meter.Take();
    Frames(10);
    EXPECT_EQ(meter.Take(), 0.f);
    SoundsScript::ResumeAll();
    EXPECT_EQ(SoundsScript::GetSndsPlaying(), (std::vector<int>{0, 2}))
        << "the fading-out sound stays paused";
    // Loop was started looping and Other was not; pausing and resuming must keep both flags.
    EXPECT_TRUE(SoundsScript::IsLoop(0));
    EXPECT_FALSE(SoundsScript::IsLoop(2));
    // Remembered once: a second ResumeAll has nothing to resume.
    SoundsScript::PauseAll();
    SoundsScript::ResumeAll();
    SoundsScript::ResumeAll();
    EXPECT_EQ(SoundsScript::GetSndsPlaying(), (std::vector<int>{0, 2}));
}

TEST_F(SoundsScriptTest, MasterVolumeCrossFadesEverySound)
{
    SoundsScript::Play(0, true);
    Frames(4);
    meter.Take();
    // 0.64 s are ten fade steps. The twelve readings below therefore end with the volume already
    // settled at the target.
    SoundsScript::SetMasterVolume(0.5f, 0.64f);
    EXPECT_TRUE(SoundsScript::IsFading(0));
    std::vector<float> levels;
    for (int step = 0; step < 12; ++step) {
        Frames(4);
        levels.push_back(meter.Take());
    }
    // Sorted when read backwards means that no reading is higher than the one before it.
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend())) << "falls step by step";
    // The first reading must still lie above the target, or the volume would have jumped instead
    // of fading.
    EXPECT_GT(levels.front(), kLevel * 0.5f + 0.01f);
    EXPECT_NEAR(levels.back(), kLevel * 0.5f, 1e-4);
    EXPECT_TRUE(SoundsScript::IsPlaying(0)) << "a cross-fade neither stops nor pauses";
    EXPECT_FALSE(SoundsScript::IsFading());
    // And back up.
    SoundsScript::SetVolume(0, 1.f, 0.32f);
    Frames(40);
    EXPECT_FLOAT_EQ(Vol(0), 0.5f);
}

TEST_F(SoundsScriptTest, ALongGapIsSkippedNotRendered)
{
    SoundsScript::Play(0, true);
    AudioMixer::Current().ClearCaptured();
    // A phone in a pocket for 100 s that nobody listens to.
    phone.AdvanceClock(100.25);
    const std::vector<float> out = AudioMixer::Current().Captured();
    // The capture buffer holds a limited number of seconds, two values a frame, however long the
    // gap was.
    EXPECT_EQ(out.size(), static_cast<size_t>(AudioMixer::kCaptureSeconds * AudioMixer::kFrequency) * 2);
    // The loop went on all the while: 100.25 s into a 3 s clip.
    EXPECT_NEAR(SoundsScript::GetAudioSource(0)->TimeSamples(), 1.25 * AudioMixer::kFrequency, 2.0);
    // The newest sample carries the normal level, so the mix is right again at the end of the gap.
    EXPECT_NEAR(out.back(), kLevel, 1e-4);
}

TEST_F(SoundsScriptTest, OneShotsOverlap)
{
    SoundsScript::Play(1, true, false, 0.f);
    Frames(4);
    SoundsScript::Play(1, true, false, 0.f);
    Frames(4);
    // Four frames with one voice at 0.5 and four with two voices at 1.0 average 0.75. All eight
    // last 0.128 s, well inside the 0.5 s clip.
    EXPECT_NEAR(meter.Take(), kLevel * 1.5f, 2e-3) << "the second one-shot adds to the first";
}

TEST_F(SoundsScriptTest, ActiveSetSwitchedByLanguageReleasesThePool)
{
    // A set with a source of its own for one sound.
    Ref<GameObject> englishObj = GameObject::Create("EnglishSounds");
    // Kept inactive until language, flags and sounds are set, because the set registers itself
    // when it wakes.
    englishObj->SetActive(false);
    auto* english = englishObj->AddComponent<SoundsScript>();
    auto* own = englishObj->AddComponent<AudioSource>();
    // Otherwise the source would start by itself when the object is activated.
    own->PlayOnAwake = false;
    english->Language = LanguageId::English;
    english->DefaultFlag = false;
    english->Sounds = {{"Loop", loop}, {"Short", shortClip, Ref<AudioSource>(own)}};
    englishObj->SetActive(true);
    ASSERT_TRUE(english->IsRegistered());
    EXPECT_EQ(SoundsScript::Active(), set) << "not a default set";

    ASSERT_TRUE(SoundsScript::SetActiveSoundsScript(LanguageId::English, false));
    SoundsScript::Play("Loop");
    SoundsScript::Play("Short");
    // Short plays through the source supplied with it, while Loop had none and gets one from the
    // pool.
    EXPECT_EQ(SoundsScript::GetAudioSource("Short").Get(), own);
    const Ref<AudioSource> pooled = SoundsScript::GetAudioSource("Loop");
    ASSERT_TRUE(pooled);
    // No set is registered for French, so the switch is refused.
    EXPECT_FALSE(SoundsScript::SetActiveSoundsScript(LanguageId::French, true));
    EXPECT_TRUE(SoundsScript::SetActiveSoundsScript("Main", true));
    // One frame lets the pending destruction of the pooled source happen; the Ref then reads as
    // empty.
    Frames(1);
    EXPECT_FALSE(pooled) << "the old set's pooled source is gone";
    EXPECT_TRUE(Ref<AudioSource>(own)) << "a supplied source stays";
    EXPECT_EQ(SoundsScript::Active(), set);
}

TEST_F(SoundsScriptTest, DuplicateNamesAndLanguagesAtCreation)
{
    std::vector<std::string> errors;
    // The sink writes into a local vector, so it has to be removed again before the test returns.
    platform::Log::SetSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error)
            errors.emplace_back(line);
    });
    const auto make
        = [&](const char* objName, const std::string& name, LanguageId language, bool destroySame) {
              Ref<GameObject> obj = GameObject::Create(objName);
              // Inactive while its fields are filled in: name and language are checked against the
              // registered sets when the object wakes.
              obj->SetActive(false);
              auto* s = obj->AddComponent<SoundsScript>();
              s->Name = name;
              s->Language = language;
              s->DestroyObjWithSameNameFlag = destroySame;
              s->Sounds = {{"Loop", loop}};
              obj->SetActive(true);
              return obj;
          };
    // Removes itself and leaves the first set registered and active.
    Ref<GameObject> quiet = make("Quiet", "Main", LanguageId::German, true);
    Frames(1);
    EXPECT_FALSE(quiet);
    EXPECT_TRUE(SoundsScript::SetActiveSoundsScript("Main", false));
    EXPECT_EQ(SoundsScript::Active(), set);
    // Leaving because of a shared name is a wanted outcome with this flag, so nothing is logged.
    EXPECT_TRUE(errors.empty());

    // With no language given, the name is the only thing that can clash.
    Ref<GameObject> loud = make("Loud", "Main", LanguageId::Unknown, false);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SoundsScriptName already exists!"), std::string::npos) << errors[0];
    // Without the flag the component stays on its object but is not registered.
    EXPECT_FALSE(loud->GetComponent<SoundsScript>()->IsRegistered());

    // German is still free, because the quiet set removed itself without registering. The next set
    // has a new name, so it fails on the language alone.
    Ref<GameObject> german = make("German", "De", LanguageId::German, false);
    EXPECT_TRUE(german->GetComponent<SoundsScript>()->IsRegistered());
    Ref<GameObject> german2 = make("German2", "De2", LanguageId::German, false);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("SoundsScriptLanguage already exists!"), std::string::npos) << errors[1];
    // The failed sets' removal leaves the registered ones alone.
    platform::Destroy(loud);
    // Both removed sets share a name or a language with a registered one; their going must not
    // take that entry along.
    platform::Destroy(german2);
    Frames(1);
    EXPECT_TRUE(SoundsScript::SetActiveSoundsScript(LanguageId::German, false));
    EXPECT_TRUE(SoundsScript::SetActiveSoundsScript("Main", false));
    platform::Log::SetSink({});
}

TEST_F(SoundsScriptTest, UnknownSoundsAndNoActiveSetAnswerDefaults)
{
    // An unknown name, a number past the end and a negative number must all pass without effect.
    SoundsScript::Play("Nope");
    SoundsScript::Play(17);
    SoundsScript::SetPitch(-1, 2.f);
    // The set has sounds 0 to 2, so 3 is the first number without one.
    EXPECT_FALSE(SoundsScript::GetAudioSource(3));
    EXPECT_EQ(SoundsScript::GetNameBySndNr(9), "");
    EXPECT_EQ(SoundsScript::GetVolume("Nope"), 0.f);
    EXPECT_EQ(SoundsScript::GetClipLength(5), 0.f);
    // Returns the new sound's number, here the length of the old list. The sound can be reached by
    // that number but not by its name.
    EXPECT_EQ(SoundsScript::AddSndClip("Added", loop), 3);
    EXPECT_EQ(SoundsScript::GetSndNr("Added"), -1) << "the name index is built at creation";

    // Takes the active set away, so the calls below have none to act on; set must not be used from
    // here on.
    platform::Destroy(Ref<GameObject>(&set->GetGameObject()));
    Frames(1);
    EXPECT_EQ(SoundsScript::Active(), nullptr);
    EXPECT_EQ(SoundsScript::GetSndNr("Loop"), -1);
    EXPECT_EQ(SoundsScript::AddSndClip("x", loop), -1);
    // Without a set the answer is 1, whereas an unknown sound in an active set gave 0.
    EXPECT_EQ(SoundsScript::GetVolume(0), 1.f);
    EXPECT_EQ(SoundsScript::MasterVolume(), 1.f);
    EXPECT_FALSE(SoundsScript::IsPlaying());
    EXPECT_TRUE(SoundsScript::GetSndsPlaying().empty());
    // These have nothing to return; they only must not crash without a set.
    SoundsScript::Play(0);
    SoundsScript::PauseAll();
    SoundsScript::ResumeAll();
}

TEST(AudioClipTest, DecodesWrittenWavAndRefusesGarbage)
{
    // 4410 samples at 22050 Hz are 0.2 s, a length that has to survive the change to two channels
    // and the mixer's rate.
    const std::vector<float> mono(4410, 0.25f);
    const auto clip = AudioClip::Decode(platform::EncodeWav16(mono, 1, 22050), "Mono");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2) << "decoded to the mixer's format";
    EXPECT_EQ(clip->Frequency(), AudioMixer::kFrequency);
    EXPECT_NEAR(clip->Length(), 0.2f, 1e-3);
    // Begins like a WAV file but ends after seven bytes, before a complete header.
    const std::vector<uint8_t> garbage = {'R', 'I', 'F', 'F', 1, 2, 3};
    EXPECT_FALSE(AudioClip::Decode(garbage, "Bad"));
    EXPECT_FALSE(AudioClip::Decode({}, "Empty"));
    EXPECT_FALSE(AudioClip::Load("/nonexistent/sound.wav"));
}

TEST(AudioClipTest, DecodesAnOggVorbisFile)
{
    // One second of a 440 Hz tone at amplitude 0.5.
    std::vector<float> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(2.f * 3.14159265f * 440.f * static_cast<float>(i) / 22050.f);
    const std::vector<uint8_t> ogg = test::EncodeOggMono(tone, 22050);
    // The encoder answers failure with an empty vector, so the size is checked before the first
    // four bytes are read.
    ASSERT_GT(ogg.size(), 100u);
    // Ogg pages begin with these four letters.
    ASSERT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
    const auto clip = AudioClip::Decode(ogg, "Tone");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 1.f, 0.01f) << "resampled to the mixer's rate, same length";
    float peak = 0.f;
    // Samples counts frames for one channel; channel 0 is enough, as the source is mono.
    for (int f = 0; f < clip->Samples(); ++f)
        peak = std::max(peak, std::fabs(clip->At(f, 0)));
    EXPECT_NEAR(peak, 0.5f, 0.05f) << "lossy, but the level survives";
}

} // namespace
} // namespace kwo
