// Everything at once, the gallery's busiest page: a grid of atlas sprites,
// spinning and bouncing frame animations, a counter that counts up, and a
// list that rolls by itself through a clipping panel with soft edges. The
// gallery benchmark measures a frame of this page.
#include "gallery/GalleryKit.h"
#include "gallery/ToolkitKit.h"
#include "platform/base/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include "render/ClippingPanelScript.h"
#include "render/SpriteDigitsScript.h"
#include "render/SpriteFrameAniScript.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"
#include "render/TextScript.h"

#include <cmath>
#include <string>

namespace kwo::gallery {

using namespace platform;
namespace atlas = toolkit_atlas;

namespace {

// Must agree with the wrap in CounterDemoScript: 10000000 is ten to the seventh, so the largest
// value, 9999999, exactly fills seven places.
constexpr int kPlaces = 7;
constexpr float kListW = 900.f, kListH = 420.f, kListY = -640.f, kRowH = 100.f;
// The rows must still reach past the panel's lower edge when the list has rolled its furthest,
// just under 200. Ten rows end at -690 in panel units, so at worst near -490, well below the edge
// at -210; fewer than eight would leave a gap.
constexpr int kListRows = 10;

// Counts the display up by a prime step every half second.
class CounterDemoScript : public Behaviour<CounterDemoScript> {
public:
    Ref<SpriteDigitsScript> Digits;
    KWO_SCENE_FIELDS(CounterDemoScript, Component, Digits)
    void Update() override
    {
        // Time keeps adding up while Digits is unset, so the first step may come in the very frame
        // after it is set.
        mTime += Time::DeltaTime();
        if (mTime < 0.5f || !Digits)
            return;
        // The overshoot is dropped, not carried over, so steps are at least half a second apart
        // and one long frame causes a single step.
        mTime = 0.f;
        // 7919 shares no factor with ten million, so the sequence runs through the whole range
        // before it repeats. At the top it wraps, for example from 9999999 to 7918, and the sum
        // stays far within int32_t.
        mValue = (mValue + 7919) % 10000000;
        Digits->SetValue(mValue, true);
    }

private:
    float mTime = 0.f;
    int32_t mValue = 0;
};

// Rolls its object up and round again, as a list that never ends.
class RollScript : public Behaviour<RollScript> {
public:
    float Speed = 60.f;
    // Must not be zero: fmod would give NaN, and since the position is read back each frame it
    // would stay NaN.
    float Wrap = 100.f;
    KWO_SCENE_FIELDS(RollScript, Component, Speed, Wrap)
    void Update() override
    {
        Transform& t = GetTransform();
        Vector3 p = t.LocalPosition();
        // fmod keeps the remainder, so no distance is lost at the wrap and the motion stays even:
        // with Wrap at 200, 199.5 plus a step of 1 gives 0.5.
        p.y = std::fmod(p.y + Speed * Time::DeltaTime(), Wrap);
        t.SetLocalPosition(p);
    }
};

// A positive size locks the sprite to a square; zero leaves the lock as the script has it by
// default. BuildCounter uses that to set width and height separately.
SpriteScript* Sprite(Ref<GameObject> parent, const std::string& name, TexAtlasScript* a, const char* picture,
    Vector3 at, float size = 0.f)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    go->GetTransform().SetLocalPosition(at);
    auto* s = go->AddComponent<SpriteScript>();
    s->TextureAtlas = Ref<TexAtlasScript>(a);
    s->TextureName = picture;
    if (size > 0.f) {
        s->LockWidthAndHeightFlag = true;
        s->Width = s->Height = size;
    }
    return s;
}

void Animate(SpriteScript* s, int frames, float timePerFrame, bool pingPong)
{
    auto* ani = s->GetGameObject().AddComponent<SpriteFrameAniScript>();
    ani->DestSpriteScript = Ref<SpriteScript>(s);
    ani->BeginFrameNr = 0;
    // The end frame is inclusive, so a count of 8 plays frames 0 to 7.
    ani->EndFrameNr = frames - 1;
    ani->NrOfFramesToPlay = 0;
    ani->TimePerFrame = timePerFrame;
    ani->PingPongFrameAniModeFlag = pingPong;
    ani->RunAtStartFlag = true;
}

void BuildCounter(GalleryPage& page, TexAtlasScript* a)
{
    Ref<GameObject> display = GameObject::Create("Counter", page.World);
    display->GetTransform().SetLocalPosition({0.f, 680.f, 0.f});
    // Sprites at their own size are copied pixel for pixel.
    const float w = atlas::kDigitWidth;
    for (int i = 0; i < kPlaces; ++i) {
        SpriteScript* s = Sprite(display, std::to_string(i), a, atlas::kDigits.name,
            {w * (static_cast<float>(kPlaces) / 2.f - 0.5f - static_cast<float>(i)), 0.f, 0.f});
        s->LockWidthAndHeightFlag = true;
        s->Width = w;
        s->Height = atlas::kDigitHeight;
    }
    auto* digits = display->AddComponent<SpriteDigitsScript>();
    digits->ShowMinDigits = 1;
    // The gold style: the white one would vanish on the page.
    digits->DefaultFrameOffset = 10;
    digits->AnimationFlag = true;
    digits->TimePerFrame = 0.02f;
    digits->Step = 211;
    display->AddComponent<CounterDemoScript>()->Digits = Ref<SpriteDigitsScript>(digits);
}

void BuildClippedList(GalleryPage& page)
{
    Ref<GameObject> panel(
        &CreateClipPanel(page.World, "RollPanel", {0.f, kListY, 0.f}, {kListW, kListH}, 80.f)
             ->GetGameObject());
    // A frame of four strips: a quad behind the whole list would be drawn
    // in full under it every frame.
    const Color frame = Color::FromHex(0xD0D4DA);
    CreateQuad(
        page.World, "RollFrameTop", {kListW + 8.f, 4.f}, frame, {0.f, kListY + kListH / 2.f + 2.f, 2.f});
    CreateQuad(
        page.World, "RollFrameBottom", {kListW + 8.f, 4.f}, frame, {0.f, kListY - kListH / 2.f - 2.f, 2.f});
    CreateQuad(page.World, "RollFrameLeft", {4.f, kListH}, frame, {-kListW / 2.f - 2.f, kListY, 2.f});
    CreateQuad(page.World, "RollFrameRight", {4.f, kListH}, frame, {kListW / 2.f + 2.f, kListY, 2.f});
    Ref<GameObject> list = GameObject::Create("RollList", panel);
    list->AddComponent<RollScript>()->Wrap = kRowH * 2.f;
    auto textMaterial = Material::Create(Material::kClipShader);
    for (int i = 0; i < kListRows; ++i) {
        const float y = kListH / 2.f + kRowH - kRowH * (static_cast<float>(i) + 0.5f);
        Ref<GameObject> row
            = CreateQuad(list, "RollRow" + std::to_string(i + 1), {kListW - 30.f, kRowH - 10.f},
                i % 2 ? Color::FromHex(0x1F5FAF) : Color::FromHex(0x2E7D32), {0.f, y, 0.f});
        row->GetComponent<MeshRenderer>()->SharedMaterial()->SetShaderName(Material::kClipShader);
        Ref<GameObject> label = GameObject::Create("Text", row);
        label->GetTransform().SetLocalPosition({-400.f, 0.f, 0.f});
        auto* t = label->AddComponent<TextScript>();
        t->Text = "Platz " + std::to_string(i + 1) + "   " + std::to_string(98765 - 4321 * i) + " Punkte";
        // Drawn at the size it is rasterised at.
        t->DisableTextHeightScalingFlag = true;
        t->FontSize = 44;
        t->TextWidthMin = 0.f;
        t->TextWidthMax = 2000.f;
        t->Origin = Origins::ORIGIN_LEFTCENTER;
        t->EnabledTextColor = Color::White();
        t->TextMaterialOptional = textMaterial;
    }
}

} // namespace

void BuildShowcasePage(GalleryPage& page)
{
    TexAtlasScript* a = CreateToolkitAtlas(page.World);
    BuildCounter(page, a);

    // Frame animations: wheels turning, balls bouncing back and forth.
    for (int i = 0; i < 6; ++i) {
        const float x = -450.f + 180.f * static_cast<float>(i);
        Animate(
            Sprite(page.World, "Wheel" + std::to_string(i + 1), a, atlas::kWheel.name, {x, 540.f, 0.f}, 64.f),
            atlas::kWheel.xframes, 0.05f + 0.01f * static_cast<float>(i), false);
        Animate(
            Sprite(page.World, "Ball" + std::to_string(i + 1), a, atlas::kBall.name, {x, 440.f, 0.f}, 64.f),
            atlas::kBall.xframes, 0.06f, true);
    }

    // Many sprites: a grid of stars, hearts and coins.
    const char* pictures[] = {atlas::kStar.name, atlas::kHeart.name, atlas::kCoin.name};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 10; ++col) {
            const int n = row * 10 + col;
            Sprite(page.World, "Icon" + std::to_string(n + 1), a, pictures[(row + col) % 3],
                {-450.f + 100.f * static_cast<float>(col), 320.f - 90.f * static_cast<float>(row), 0.f},
                64.f);
        }

    BuildClippedList(page);
}

} // namespace kwo::gallery
