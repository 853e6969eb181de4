// The sound manager: a looping tone that fades in and out, a click played
// as overlapping one-shots, pause and resume of everything, and the master
// volume cross-faded between full and half. Bars show each sound's volume
// as the fades move it; the sounds are made here in code (written as WAV
// and decoded like packaged ones).
#include "gallery/GalleryKit.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"
#include "platform/harness/Harness.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sound/SoundsScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kwo::gallery {

using namespace platform;

namespace {

// Width of a bar at volume 1. Bar uses it to size the track and SetBar to size the fill, so a full
// fill ends exactly where its track does.
constexpr float kBarWidth = 700.f;

// Builds a mono sine at a peak of 0.4. A looped clip should hold whole waves so that its end meets
// its start: 440 Hz for 2 s gives 880 of them.
std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, float hz, float decay)
{
    const int frames = static_cast<int>(seconds * AudioMixer::kFrequency);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / AudioMixer::kFrequency;
        // A positive decay shrinks the wave exponentially: with 30, the click is down to e^-4.5,
        // about 1 % of its start, after 0.15 s and so ends without a hard cut. Zero or less keeps
        // the level constant.
        samples[static_cast<size_t>(i)]
            = 0.4f * std::sin(2.f * 3.14159265f * hz * t) * (decay > 0.f ? std::exp(-t * decay) : 1.f);
    }
    return AudioClip::Decode(EncodeWav16(samples, 1, AudioMixer::kFrequency), name);
}

// Wires the buttons to the sound manager and draws the volume bars.
class SoundDemoScript : public Behaviour<SoundDemoScript> {
public:
    Ref<Button> FadeInButton;
    Ref<Button> FadeOutButton;
    Ref<Button> ClickButton;
    Ref<Button> PauseButton;
    Ref<Button> MasterButton;
    Ref<Image> ToneBar;
    Ref<Image> MasterBar;
    Ref<Text> Status;
    KWO_SCENE_FIELDS(SoundDemoScript, Component, FadeInButton, FadeOutButton, ClickButton, PauseButton,
        MasterButton, ToneBar, MasterBar, Status)

    void Awake() override
    {
        // All five buttons are dereferenced unchecked, so they must be assigned before Awake runs;
        // the bars and the status text are tested at each use instead.
        const Ref<SoundDemoScript> self(this);
        mConnections.push_back(ConnectTo(FadeInButton->OnClick(), self, &SoundDemoScript::FadeIn));
        mConnections.push_back(ConnectTo(FadeOutButton->OnClick(), self, &SoundDemoScript::FadeOut));
        mConnections.push_back(ConnectTo(ClickButton->OnClick(), self, &SoundDemoScript::Click));
        mConnections.push_back(ConnectTo(PauseButton->OnClick(), self, &SoundDemoScript::PauseOrResume));
        mConnections.push_back(ConnectTo(MasterButton->OnClick(), self, &SoundDemoScript::Master));
    }
    // The names passed here and below must match the keys BuildSoundPage puts into Sounds.
    void FadeIn() { SoundsScript::Play("Ton", false, true, 1.f); }
    void FadeOut() { SoundsScript::Stop("Ton", 1.f); }
    void Click() { SoundsScript::Play("Klick", true, false, 0.f); }
    void PauseOrResume()
    {
        // mPaused remembers only what this button did last and is not read back from the manager,
        // so a pause or resume made elsewhere would leave the two out of step.
        if (mPaused)
            SoundsScript::ResumeAll(0.3f);
        else
            SoundsScript::PauseAll(0.3f);
        mPaused = !mPaused;
    }
    // The limit lies midway between the two targets, so a press during a cross-fade goes by the
    // volume reached so far: at 0.9 it heads for 0.5, at 0.7 it turns back to 1.
    void Master() { SoundsScript::SetMasterVolume(SoundsScript::MasterVolume() > 0.75f ? 0.5f : 1.f, 1.f); }

    void Update() override
    {
        // Fetched anew each frame; while there is no source, or it is not playing, the volume
        // counts as 0 and the bar is empty.
        const Ref<AudioSource> tone = SoundsScript::GetAudioSource("Ton");
        const float volume = tone && tone->IsPlaying() ? tone->Volume() : 0.f;
        SetBar(ToneBar, volume);
        SetBar(MasterBar, SoundsScript::MasterVolume());
        char line[160];
        // snprintf cuts a line that would outgrow the buffer and still terminates it.
        std::snprintf(line, sizeof line,
            "Ton %s, Lautst\xc3\xa4rke %.2f \xc2\xb7 Gesamtlautst\xc3\xa4rke %.2f%s",
            SoundsScript::IsPlaying("Ton") ? "spielt" : "still", static_cast<double>(volume),
            static_cast<double>(SoundsScript::MasterVolume()),
            SoundsScript::IsFading() ? " \xc2\xb7 blendet" : "");
        // German decimals.
        std::string text(line);
        // Every full stop in the line becomes a comma, 0.50 turning into 0,50, so the wording
        // itself must not contain one. The UTF-8 umlauts are unaffected, as none of their bytes
        // can equal '.'.
        for (char& c : text)
            if (c == '.')
                c = ',';
        if (Status)
            Status->SetText(std::move(text));
    }

private:
    static void SetBar(const Ref<Image>& bar, float value)
    {
        // Only the width follows the value, 0.5 giving 350 units; the clamp keeps the fill inside
        // its track, and the height part of the size delta is passed through unchanged.
        if (bar)
            bar->Rect()->SetSizeDelta({kBarWidth * std::clamp(value, 0.f, 1.f), bar->Rect()->SizeDelta().y});
    }
    std::vector<Connection> mConnections;
    bool mPaused = false;
};

// Makes a grey track with the coloured fill as its child and returns the fill, the part SetBar
// resizes.
Image* Bar(Ref<GameObject> parent, const std::string& name, float top, const Color& color)
{
    Image* track = widgets::CreateImage(parent, name + "Track", Color::FromHex(0xE3E6EA));
    // The two insets leave kBarWidth of the 1080 units: 1080 - margin - (1080 - margin - 700) =
    // 700.
    widgets::TopStrip(*track->Rect(), 48.f, top, theme::kMargin, 1080.f - theme::kMargin - kBarWidth);
    Image* bar = widgets::CreateImage(Ref<GameObject>(&track->GetGameObject()), name, color);
    // Both anchors sit on the track's left edge but span its height, so the size delta's x is the
    // width itself while its y is only a difference from the track's height. The pivot on the left
    // makes the fill grow to the right.
    bar->Rect()->SetAnchors({0.f, 0.f}, {0.f, 1.f});
    bar->Rect()->SetPivot({0.f, 0.5f});
    // Starts empty at full track height; SetBar relies on this y of 0 and carries it along.
    bar->Rect()->SetSizeDelta({0.f, 0.f});
    return bar;
}

} // namespace

void BuildSoundPage(GalleryPage& page)
{
    Ref<GameObject> sounds = GameObject::Create("Sounds", page.World);
    auto* set = sounds->AddComponent<SoundsScript>();
    set->Name = "GallerySounds";
    // The tone gets no decay because it is looped, the click a strong one because it is a single
    // short knock.
    set->Sounds = {{"Ton", Tone("Ton", 2.f, 440.f, 0.f)}, {"Klick", Tone("Klick", 0.15f, 1200.f, 30.f)}};

    CreateCaption(page, "ToneCaption", "Ton", 40);
    Image* toneBar = Bar(page.Overlay, "ToneBar", 100.f, Color::FromHex(0x1F5FAF));
    CreateCaption(page, "MasterCaption", "Gesamtlautst\xc3\xa4rke", 170);
    Image* masterBar = Bar(page.Overlay, "MasterBar", 230.f, Color::FromHex(0x2E7D32));
    Text* status = CreateCaption(page, "Status", "", 300, 32);

    // The script is added before its buttons exist, so its refs are filled one by one below; Awake
    // needs the five buttons, Update the bars and the status text.
    auto* demo = page.Overlay->AddComponent<SoundDemoScript>();
    demo->FadeInButton = CreatePageButton(page, "FadeInButton", "Ton einblenden (1 s, Schleife)", 400.f);
    demo->FadeOutButton = CreatePageButton(page, "FadeOutButton", "Ton ausblenden (1 s)", 560.f);
    demo->ClickButton = CreatePageButton(page, "ClickButton",
        "Klick (\xc3\xbc"
        "berlappend)",
        720.f);
    demo->PauseButton = CreatePageButton(page, "PauseButton", "Alles anhalten / fortsetzen", 880.f);
    demo->MasterButton
        = CreatePageButton(page, "MasterButton", "Gesamtlautst\xc3\xa4rke 100 % / 50 % (1 s)", 1040.f);
    demo->ToneBar = toneBar;
    demo->MasterBar = masterBar;
    demo->Status = status;
}

// Half a second into the fade-in, with the master volume on its way down.
void TourSoundPage(Harness& h, GalleryPage& /*page*/)
{
    // Both calls go to the manager's static functions, so neither the page nor its script is
    // needed. After the half second the 1 s fade-in is half over and the 2 s master fade a
    // quarter, which leaves both bars caught in motion.
    SoundsScript::Play("Ton", false, true, 1.f);
    SoundsScript::SetMasterVolume(0.5f, 2.f);
    h.StepSeconds(0.5);
}

} // namespace kwo::gallery
