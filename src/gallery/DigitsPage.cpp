// The digit display: a score that counts to a new value every few seconds
// with tick and end sounds (through the sound manager), kept right-aligned;
// an eleven-frame sheet whose unused places show the blank frame; the gold
// style of the same sheet with leading zeros; and a centred display with a
// proportional font, where the narrow 1 closes up.
#include "gallery/GalleryKit.h"
#include "gallery/ToolkitKit.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"
#include "platform/base/Time.h"
#include "platform/scene/Behaviour.h"
#include "render/SpriteDigitsScript.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"
#include "sound/SoundsScript.h"

#include <cmath>
#include <string>
#include <vector>

namespace kwo::gallery {

using namespace platform;
namespace atlas = toolkit_atlas;

namespace {

std::shared_ptr<AudioClip> Beep(const std::string& name, float seconds, float hz)
{
    const int frames = static_cast<int>(seconds * AudioMixer::kFrequency);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / AudioMixer::kFrequency;
        samples[static_cast<size_t>(i)] = 0.3f * std::sin(2.f * 3.14159265f * hz * t) * std::exp(-t * 12.f);
    }
    return AudioClip::Decode(EncodeWav16(samples, 1, AudioMixer::kFrequency), name);
}

// Writes the next value of its list to a display every Period seconds.
class ValueCycleScript : public Behaviour<ValueCycleScript> {
public:
    Ref<SpriteDigitsScript> Target;
    std::vector<int64_t> Values;
    float Period = 3.f;
    bool AnimateFlag = true;
    KWO_SCENE_FIELDS(ValueCycleScript, Component, Target, Values, Period, AnimateFlag)
    void Update() override
    {
        mTime -= Time::DeltaTime();
        if (mTime > 0.f || !Target || Values.empty())
            return;
        mTime = Period;
        Target->SetValue(Values[mNext], AnimateFlag);
        mNext = (mNext + 1) % Values.size();
    }

private:
    float mTime = 0.f;
    size_t mNext = 0;
};

// Places "0".."places-1" from the right, one digit width apart.
SpriteDigitsScript* Display(Ref<GameObject> parent, const std::string& name, TexAtlasScript* sheet,
    const std::string& picture, int places, Vector3 at, float scale, float spacing)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    go->SetActive(false);
    go->GetTransform().SetLocalPosition(at);
    for (int i = 0; i < places; ++i)
        CreateAtlasSprite(
            go, std::to_string(i), sheet, picture, {-spacing * static_cast<float>(i), 0.f, 0.f}, scale);
    return go->AddComponent<SpriteDigitsScript>();
}

} // namespace

void BuildDigitsPage(GalleryPage& page)
{
    TexAtlasScript* sheet = CreateToolkitAtlas(page.World);
    Ref<GameObject> sounds = GameObject::Create("DigitSounds", page.World);
    auto* set = sounds->AddComponent<SoundsScript>();
    set->Name = "DigitSounds";
    set->Sounds = {{"Tick", Beep("Tick", 0.05f, 1800.f)}, {"Ende", Beep("Ende", 0.4f, 660.f)}};
    UseSoundManagerForToolkitSounds();

    const float w = static_cast<float>(atlas::kDigitWidth);
    // Dark panels: the first style is light.
    const Color panel = Color::FromHex(0x1C1F24);
    for (float y : {520.f, 200.f, -120.f, -440.f})
        CreateQuad(
            page.World, "Panel" + std::to_string(static_cast<int>(y)), {1000.f, 170.f}, panel, {0.f, y, 2.f});
    // Counting, right-aligned at x = 420, with sounds.
    SpriteDigitsScript* score
        = Display(page.World, "Score", sheet, "Digits", 7, {420.f, 520.f, 0.f}, 2.f, 2.f * w);
    score->HideUnusedDigitsFlag = true;
    score->ShowMinDigits = 1;
    score->Xalign = SpriteDigitsScript::Xalignments::ALIGN_RIGHT;
    score->AnimationFlag = true;
    score->TimePerFrame = 0.05f;
    score->MaxTime = 1.5f;
    score->AniSound = "Tick";
    score->EndAniSound = "Ende";
    score->AniSoundEnabledFlag = true;
    score->PlayEndAniSoundFlag = true;
    score->AniSoundStopFlag = true;
    score->AniSoundVolume = 0.5f;
    score->GetGameObject().SetActive(true);
    auto* cycle = page.World->AddComponent<ValueCycleScript>();
    cycle->Target = score;
    cycle->Values = {1250, 98765, 7, 420000, 3141};
    CreateCaptionAt(page, "ScoreCaption",
        "Z\xc3\xa4hlt zum neuen Wert (Tick- und Endton), rechtsb\xc3\xbc"
        "ndig",
        {0.f, 400.f}, 1000.f, 30);

    // Eleven frames, blank first: unused places show the blank frame.
    SpriteDigitsScript* blank
        = Display(page.World, "Blank", sheet, "DigitsBlank", 6, {420.f, 200.f, 0.f}, 2.f, 2.f * w);
    blank->HideUnusedDigitsFlag = true;
    blank->UnusedDigitFirstFrameFlag = true;
    blank->ShowMinDigits = 1;
    blank->DefaultValue = 2024;
    blank->GetGameObject().SetActive(true);
    CreateCaptionAt(
        page, "BlankCaption", "Elf Bilder: freie Stellen zeigen das leere Bild", {0.f, 80.f}, 1000.f, 30);

    // The gold style with leading zeros, counting up each second.
    SpriteDigitsScript* gold
        = Display(page.World, "Gold", sheet, "Digits", 6, {420.f, -120.f, 0.f}, 2.f, 2.f * w);
    gold->DefaultFrameOffset = 10;
    gold->DefaultValue = 42;
    gold->GetGameObject().SetActive(true);
    auto* goldCycle = gold->GetGameObject().AddComponent<ValueCycleScript>();
    goldCycle->Target = gold;
    goldCycle->Values = {43, 44, 45, 46, 47, 48, 49, 50};
    goldCycle->Period = 1.f;
    goldCycle->AnimateFlag = false;
    CreateCaptionAt(page, "GoldCaption", "Zweiter Stil (Versatz 10) mit f\xc3\xbchrenden Nullen",
        {0.f, -240.f}, 1000.f, 30);

    // Centred around x = 0, with a narrow 1.
    SpriteDigitsScript* narrow
        = Display(page.World, "Narrow", sheet, "Digits", 4, {0.f, -440.f, 0.f}, 2.f, 2.f * w);
    narrow->HideUnusedDigitsFlag = true;
    narrow->ShowMinDigits = 1;
    narrow->_ProportionalFontFlag = true;
    narrow->DigitOneWidth = 0.5f;
    narrow->Xalign = SpriteDigitsScript::Xalignments::ALIGN_CENTER;
    narrow->DefaultValue = 1111;
    narrow->GetGameObject().SetActive(true);
    auto* narrowCycle = narrow->GetGameObject().AddComponent<ValueCycleScript>();
    narrowCycle->Target = narrow;
    narrowCycle->Values = {1111, 2024, 101, 8888};
    narrowCycle->Period = 1.5f;
    narrowCycle->AnimateFlag = false;
    CreateQuad(page.World, "NarrowAnchor", {6.f, 160.f}, Color::FromHex(0xC62828), {0.f, -440.f, -1.f});
    CreateCaptionAt(page, "NarrowCaption",
        "Mittig, proportional: die 1 r\xc3\xbc"
        "ckt zusammen (rot: Anker)",
        {0.f, -560.f}, 1000.f, 30);
}

} // namespace kwo::gallery
