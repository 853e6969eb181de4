// Effects and layers: a list that scrolls inside a clipping panel with
// soft edges, a quad that fades out and in, two quads whose render queues
// swap which lies on top, and the drawing layers by name.
#include "gallery/GalleryKit.h"
#include "platform/base/Time.h"
#include "platform/harness/Harness.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/BoxCollider.h"
#include "render/ClippingPanelScript.h"
#include "render/FadeInOut.h"
#include "render/LayerManagerScript.h"
#include "render/MaterialRenderQueueScript.h"
#include "render/TextScript.h"
#include "ui/PageMoveScript.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

// World units. The panel spans y 120 to 680 around its centre, while twelve rows of 110 make 1320
// units of content, so 760 of them lie outside it at a time.
constexpr float kPanelW = 900.f;
constexpr float kPanelH = 560.f;
constexpr float kPanelY = 400.f; // centre of the panel
constexpr float kRowH = 110.f;
constexpr int kRows = 12;

// Fades its material out and in again, one fade after the other.
class FadeLoopScript : public Behaviour<FadeLoopScript> {
public:
    std::shared_ptr<Material> Target;
    KWO_SCENE_FIELDS(FadeLoopScript, Component, Target)
    void Update() override
    {
        FadeInOut* fader = FadeInOut::Singleton();
        // The count is asked of the shared fader, not of this material, so a fade started
        // elsewhere on it also holds this loop back. Without the check a new fade would be started
        // every frame.
        if (!Target || !fader || fader->RunningFades() > 0)
            return;
        // Flipped before use: with mOut false at the start, the first fade runs to alpha 0 and the
        // next back to 1.
        mOut = !mOut;
        FadeInOut::Fade(Target, 0.8f, mOut ? 0.f : 1.f);
    }

private:
    bool mOut = false;
};

// Swaps the two queues every 1.5 s.
class QueueSwapScript : public Behaviour<QueueSwapScript> {
public:
    Ref<MaterialRenderQueueScript> A;
    Ref<MaterialRenderQueueScript> B;
    KWO_SCENE_FIELDS(QueueSwapScript, Component, A, B)
    void Update() override
    {
        mTime += Time::DeltaTime();
        // Time keeps adding up while A or B is unset, so the first swap comes at once when both
        // are there after 1.5 s.
        if (mTime < 1.5f || !A || !B)
            return;
        // Reset to zero instead of subtracting 1.5, so a long frame causes one swap and not
        // several in a row.
        mTime = 0.f;
        // Depth is exchanged first and then both scripts apply it, since both values have changed:
        // 10 and 5 become 5 and 10.
        std::swap(A->Depth, B->Depth);
        A->Apply();
        B->Apply();
    }

private:
    float mTime = 0.f;
};

// Writes a layer's number and mask by its name, once the registry is up.
class LayerRowScript : public Behaviour<LayerRowScript> {
public:
    std::string LayerName;
    Ref<TextScript> Target;
    KWO_SCENE_FIELDS(LayerRowScript, Component, LayerName, Target)
    void Start() override
    {
        // Replaces the bare name that the label was built with. The lookup waits for Start because
        // the row is put together while the page is still being built.
        if (Target)
            Target->Text = std::to_string(LayerManagerScript::GetLayerNr(LayerName)) + "  " + LayerName
                + "  (Maske " + std::to_string(LayerManagerScript::GetLayerValue(LayerName)) + ")";
    }
};

// Adds a text object under the parent, with `at` in the parent's coordinates. The origin decides
// which point of the text lies there: ORIGIN_LEFTCENTER makes x the left edge, so labels of
// different lengths line up.
TextScript* Label(Ref<GameObject> parent, const std::string& name, const std::string& text, Vector3 at,
    float height, const Color& color = Color::FromHex(0x1C1F24), Origins origin = Origins::ORIGIN_CENTER)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    go->GetTransform().SetLocalPosition(at);
    auto* t = go->AddComponent<TextScript>();
    t->Text = text;
    t->TextHeight = height;
    t->FontSize = static_cast<int32_t>(height);
    t->TextWidthMin = 0.f;
    t->TextWidthMax = 2000.f;
    t->EnabledTextColor = color;
    t->Origin = origin;
    return t;
}

void BuildClippedList(GalleryPage& page)
{
    Ref<GameObject> panel(
        &CreateClipPanel(page.World, "ClipPanel", {0.f, kPanelY, 0.f}, {kPanelW, kPanelH}, 90.f, 30.f)
             ->GetGameObject());
    // Frame and backing belong to the world and not to the panel, so they stay put while the list
    // scrolls. Larger z lies further back: frame at 2, backing at 1.5, rows at 0. The 8 extra
    // units show as a border of 4 on each side.
    CreateQuad(page.World, "ClipFrame", {kPanelW + 8.f, kPanelH + 8.f}, Color::FromHex(0xD0D4DA),
        {0.f, kPanelY, 2.f});
    CreateQuad(page.World, "ClipBack", {kPanelW, kPanelH}, Color::FromHex(0xF4F5F7), {0.f, kPanelY, 1.5f});

    Ref<GameObject> list = GameObject::Create("ClipList", panel);
    auto* box = list->AddComponent<BoxCollider>();
    box->SetSize({kPanelW, kPanelH, 0.f});
    box->SetCenter({0.f, 0.f, -10.f});
    auto* mover = list->AddComponent<PageMoveScript>();
    mover->UseXFlag = false;
    mover->MinPos = {0.f, 0.f};
    // The range is content height less panel height, 1320 - 560 = 760. At 0 the first row touches
    // the top edge; at 760 the last row, centred at -985, comes to -225 and its lower edge to
    // -280, the panel's bottom. With fewer than six rows this would turn negative and fall below
    // MinPos.
    mover->MaxPos = {0.f, kRowH * kRows - kPanelH};
    mover->CameraObj = page.CameraObj;
    // What it moves keeps to the finger on a screen of any size.
    mover->ScreenHeight = static_cast<int32_t>(page.ViewHeight);
    // One clip material serves all the labels. Row quads and texts each need the clip shader, or
    // they would be drawn beyond the panel.
    auto clipText = Material::Create(Material::kClipShader);
    for (int i = 0; i < kRows; ++i) {
        // Row centres count down from the panel's top edge, relative to its middle: 280 - 55 = 225
        // for the first, then 110 less for each following row.
        const float y = kPanelH / 2.f - kRowH * (static_cast<float>(i) + 0.5f);
        const Color c
            = Color::Lerp(Color::FromHex(0x1F5FAF), Color::FromHex(0x2E7D32), static_cast<float>(i) / kRows);
        Ref<GameObject> row = CreateQuad(
            list, "ClipRow" + std::to_string(i + 1), {kPanelW - 40.f, kRowH - 12.f}, c, {0.f, y, 0.f});
        row->GetComponent<MeshRenderer>()->SharedMaterial()->SetShaderName(Material::kClipShader);
        TextScript* t = Label(row, "Text", "Zeile " + std::to_string(i + 1) + " im Ausschnitt",
            {-400.f, 0.f, 0.f}, 44.f, Color::White(), Origins::ORIGIN_LEFTCENTER);
        t->TextMaterialOptional = clipText;
    }
}

} // namespace

void BuildEffectsPage(GalleryPage& page)
{
    AddTouchEmulation(page);
    // The scripts below reach these two through static calls and not through a reference, so the
    // page has to hold both components.
    GameObject::Create("Fader", page.World)->AddComponent<FadeInOut>();
    GameObject::Create("Layers", page.World)->AddComponent<LayerManagerScript>();

    CreateCaption(page, "ClipCaption", "Ausschnitt mit weichen Rändern, zum Rollen ziehen", 20);
    BuildClippedList(page);

    CreateCaptionAt(page, "FadeCaption", "Ein- und Ausblenden", {-300.f, -20.f}, 480.f);
    Ref<GameObject> fading
        = CreateQuad(page.World, "Fading", {240.f, 240.f}, Color::White(), {-300.f, -150.f, 0.f});
    auto fadeMaterial = Material::Create();
    fadeMaterial->SetColor(Color::FromHex(0xC62828));
    // The quad must show the very material that FadeLoopScript fades; with a separate one the fade
    // would not be seen.
    fading->GetComponent<MeshRenderer>()->SetSharedMaterial(fadeMaterial);
    CreateQuad(page.World, "FadeBehind", {240.f, 40.f}, Color::FromHex(0x1C1F24), {-300.f, -150.f, 1.f});
    fading->AddComponent<FadeLoopScript>()->Target = fadeMaterial;

    CreateCaptionAt(page, "QueueCaption", "Reihenfolge per Render-Queue", {260.f, -20.f}, 480.f);
    auto back = Material::Create();
    back->SetColor(Color::FromHex(0x1F5FAF));
    auto front = Material::Create();
    front->SetColor(Color::FromHex(0xF9A825));
    // Both quads lie at z 0 and overlap by 80 by 120 units, so depth does not settle which is on
    // top and the render queue does. Each has its own material, as the queue is set per material.
    Ref<GameObject> qa
        = CreateQuad(page.World, "QueueA", {200.f, 200.f}, Color::White(), {200.f, -160.f, 0.f});
    qa->GetComponent<MeshRenderer>()->SetSharedMaterial(back);
    Ref<GameObject> qb
        = CreateQuad(page.World, "QueueB", {200.f, 200.f}, Color::White(), {320.f, -240.f, 0.f});
    qb->GetComponent<MeshRenderer>()->SetSharedMaterial(front);
    auto* ra = qa->AddComponent<MaterialRenderQueueScript>();
    ra->MaterialObj = back;
    ra->QueueBase = MaterialRenderQueueScript::QueueType::TRANSPARENT;
    ra->Depth = 10;
    auto* rb = qb->AddComponent<MaterialRenderQueueScript>();
    rb->MaterialObj = front;
    rb->QueueBase = MaterialRenderQueueScript::QueueType::TRANSPARENT;
    rb->Depth = 5;
    auto* swap = page.World->AddComponent<QueueSwapScript>();
    swap->A = Ref<MaterialRenderQueueScript>(ra);
    swap->B = Ref<MaterialRenderQueueScript>(rb);

    // The named layers, as the layer registry knows them.
    const std::string layerNames[] = {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI"};
    Label(page.World, "LayerTitle", "Ebenen nach Namen", {-450.f, -480.f, 0.f}, 40.f,
        Color::FromHex(0x5F6670), Origins::ORIGIN_LEFTCENTER);
    // Five rows, 60 apart, run from -550 down to -790. The row objects stay at the world's origin;
    // the label carries the position.
    float y = -550.f;
    for (const std::string& n : layerNames) {
        Ref<GameObject> row = GameObject::Create("Layer" + n, page.World);
        auto* t = Label(
            row, "Text", n, {-450.f, y, 0.f}, 36.f, Color::FromHex(0x1C1F24), Origins::ORIGIN_LEFTCENTER);
        auto* filler = row->AddComponent<LayerRowScript>();
        filler->LayerName = n;
        filler->Target = Ref<TextScript>(t);
        y -= 60.f;
    }
}

// Starts inside the panel, which reaches down to y 120, and drags up by 170 units, about one and a
// half rows. The final true leaves the finger down.
void TourEffectsPage(Harness& h, GalleryPage& page)
{
    // The list scrolled part way, so rows fade at both soft edges.
    TourDrag(h, page, {0.f, 250.f}, {0.f, 420.f}, 12, true);
}

} // namespace kwo::gallery
