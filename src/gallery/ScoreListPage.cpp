// The high-score list: ten entries kept in the gallery's own store, shown as
// one text block in the scene; a new score that beats the lowest asks for
// a name (typed on the keyboard, Enter ends it) while its sound plays,
// then takes its place in the list.
#include "gallery/GalleryKit.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"
#include "platform/harness/Harness.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "scores/ScoreListScript.h"
#include "sound/SoundsScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <cmath>
#include <string>
#include <vector>

namespace kwo::gallery {

using namespace platform;

namespace {

// A short rising jingle that loops while the name is typed.
std::shared_ptr<AudioClip> Jingle()
{
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    std::vector<float> samples;
    for (float hz : notes)
        for (int i = 0; i < AudioMixer::kFrequency / 6; ++i) {
            const float t = static_cast<float>(i) / AudioMixer::kFrequency;
            samples.push_back(0.3f * std::sin(2.f * 3.14159265f * hz * t) * std::exp(-t * 6.f));
        }
    return AudioClip::Decode(EncodeWav16(samples, 1, AudioMixer::kFrequency), "EnterName");
}

class ScoreDemoScript : public Behaviour<ScoreDemoScript> {
public:
    Ref<ScoreListScript> List;
    Ref<Button> ScoreButton;
    Ref<Button> ClearButton;
    KWO_SCENE_FIELDS(ScoreDemoScript, Component, List, ScoreButton, ClearButton)

    void Awake() override
    {
        const Ref<ScoreDemoScript> self(this);
        mConnections.push_back(ConnectTo(ScoreButton->OnClick(), self, &ScoreDemoScript::NewScore));
        mConnections.push_back(ConnectTo(ClearButton->OnClick(), self, &ScoreDemoScript::Clear));
    }
    void Start() override
    {
        if (List)
            List->Show(true);
    }
    void NewScore()
    {
        // The Enter that ends the name must not press this button again.
        if (auto* events = EventSystem::Current())
            events->SetSelectedGameObject({});
        if (!List || List->IsInputActiveFlag())
            return;
        // Each press beats the list's lowest entry by a little more.
        mNext = std::max(mNext, List->Scores().empty() ? 0 : List->Scores().front().mScore) + 250;
        List->Show(true, mNext, true);
    }
    void Clear()
    {
        if (!List || List->IsInputActiveFlag())
            return;
        List->ClearScoreList();
        List->Show(true);
    }

private:
    std::vector<Connection> mConnections;
    int32_t mNext = 0;
};

} // namespace

void BuildScoreListPage(GalleryPage& page)
{
    Ref<GameObject> sounds = GameObject::Create("Sounds", page.World);
    auto* set = sounds->AddComponent<SoundsScript>();
    set->Name = "ScoreSounds";
    set->Sounds = {{"EnterName", Jingle()}};

    Ref<GameObject> listObj = GameObject::Create("ScoreList", page.World);
    listObj->GetTransform().SetLocalPosition({0.f, 760.f, 0.f});
    auto* mesh = listObj->AddComponent<TextMesh>();
    mesh->SetFontSize(40);
    mesh->SetCharacterSize(1.f);
    listObj->AddComponent<MeshRenderer>()->SetMaterial(Material::Create());
    auto* list = listObj->AddComponent<ScoreListScript>();
    list->ScoreListName = "Gallery";
    list->Store = page.Store;
    list->TitleText = "Bestenliste";
    list->CurrentScoreText = "Ihre Punkte: ";
    list->EnterNameText = "Bitte Namen eingeben:";
    list->InitName = "Spieler";
    list->TabSize = 24.f;
    list->FontColor = Color::FromHex(0x1C1F24);

    auto* demo = page.Overlay->AddComponent<ScoreDemoScript>();
    demo->List = Ref<ScoreListScript>(list);
    Button* score = CreatePageButton(page, "ScoreButton", "Neue Punktzahl eintragen", 1300.f);
    Button* clear = CreatePageButton(page, "ClearButton",
        "Liste zur\xc3\xbc"
        "cksetzen",
        1460.f);
    demo->ScoreButton = score;
    demo->ClearButton = clear;
}

// A name typed into a new entry, with the list shown again after it.
void TourScoreListPage(Harness& h, GalleryPage& page)
{
    auto* demo = page.Overlay->GetComponent<ScoreDemoScript>();
    if (!demo)
        return;
    demo->Clear();
    demo->NewScore();
    h.Step(2);
    h.TypeText("Tour");
    h.Step(2);
    h.PressEnter();
    h.Step(2);
}

} // namespace kwo::gallery
