// The engine's own drawing, which every other page stands on: quads with
// colours and a texture made in code, parents that rotate and scale their
// children, render queues and sorting orders that decide what lies on top.
#include "gallery/GalleryKit.h"
#include "platform/base/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

// Turns its object about the view axis.
class SpinScript : public Behaviour<SpinScript> {
public:
    float DegreesPerSecond = 45.f;
    KWO_SCENE_FIELDS(SpinScript, Component, DegreesPerSecond)
    void Update() override
    {
        Transform& t = GetTransform();
        t.SetLocalEulerAngles(t.LocalEulerAngles() + Vector3{0.f, 0.f, DegreesPerSecond * Time::DeltaTime()});
    }
};

std::shared_ptr<Texture2D> Checker(int cells, int cellSize)
{
    const int side = cells * cellSize;
    auto tex = Texture2D::Create(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool dark = ((x / cellSize) + (y / cellSize)) % 2 == 0;
            tex->SetPixel32(x, y, dark ? Color32{31, 95, 175, 255} : Color32{244, 245, 247, 255});
        }
    tex->SetFilter(FilterMode::Point);
    tex->Apply();
    return tex;
}

} // namespace

void BuildScenePage(GalleryPage& page)
{
    CreateCaption(page, "Intro", "Vierecke, Texturen, Eltern und Zeichenreihenfolge", 24);

    // Colours and alpha.
    const Color colors[] = {Color::FromHex(0xC62828), Color::FromHex(0x2E7D32), Color::FromHex(0x1F5FAF),
        Color::FromHex(0xF9A825, 0.6f)};
    for (int i = 0; i < 4; ++i)
        CreateQuad(page.World, "Color" + std::to_string(i), {200.f, 200.f}, colors[i],
            {-390.f + 260.f * static_cast<float>(i), 560.f, 0.f});
    CreateCaption(page, "ColorsCaption", "Farben, die letzte halb durchsichtig", 420);

    // A texture made in code, point-filtered.
    CreateTexturedQuad(
        page.World, "Checker", {360.f, 360.f}, Checker(8, 8), Color::White(), {-260.f, 120.f, 0.f});
    CreateCaptionAt(page, "CheckerCaption", "Textur 64 x 64", {-260.f, -100.f}, 440.f);

    // A turning parent carries its children round.
    Ref<GameObject> spinner
        = CreateQuad(page.World, "Spinner", {120.f, 120.f}, Color::FromHex(0x1F5FAF), {260.f, 120.f, 0.f});
    spinner->AddComponent<SpinScript>();
    for (int i = 0; i < 4; ++i) {
        const float s = i < 2 ? 1.f : -1.f;
        const float x = (i % 2 == 0) ? 130.f * s : 0.f;
        const float y = (i % 2 == 1) ? 130.f * s : 0.f;
        CreateQuad(
            spinner, "Satellite" + std::to_string(i), {60.f, 60.f}, Color::FromHex(0xF9A825), {x, y, 0.f});
    }
    CreateCaptionAt(page, "SpinnerCaption", "Eltern drehen Kinder mit", {260.f, -100.f}, 440.f);

    // Overlapping quads: the sorting order puts the later ones on top.
    for (int i = 0; i < 5; ++i) {
        Ref<GameObject> q = CreateQuad(page.World, "Layer" + std::to_string(i), {220.f, 220.f},
            Color::Lerp(Color::FromHex(0x1F5FAF), Color::FromHex(0xC62828), static_cast<float>(i) / 4.f),
            {-300.f + 150.f * static_cast<float>(i), -420.f + 30.f * static_cast<float>(i), 0.f});
        q->GetComponent<MeshRenderer>()->SetSortingOrder(i);
    }
    CreateCaptionAt(page, "LayerCaption", "Spätere Sortierordnung liegt oben", {0.f, -640.f}, 900.f);
}

} // namespace kwo::gallery
