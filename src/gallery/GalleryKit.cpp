/*
 * Makes the pieces that page builders assemble: scene objects under a given parent, and UI in the
 * page's overlay. Both are placed in the portrait layout, scene parts by local position and
 * captions and buttons by distance from an overlay edge, so the gallery can fold them into columns
 * afterwards. The tour helpers turn layout points into screen pixels for the harness's finger.
 */
#include "gallery/GalleryKit.h"

#include "platform/harness/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "render/ClippingPanelScript.h"
#include "ui/OnMouseDownUpEmuScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <map>
#include <utility>

namespace kwo::gallery {

using namespace platform;

namespace {

// Corners run clockwise from the bottom left and the texture coordinates follow the same order,
// which keeps a texture upright. A 400 by 200 quad reaches from (-200, -100) to (200, 100).
std::shared_ptr<Mesh> QuadMesh(Vector2 size)
{
    const float w = size.x * 0.5f, h = size.y * 0.5f;
    auto mesh = Mesh::Create();
    mesh->SetVertices({{-w, -h, 0.f}, {-w, h, 0.f}, {w, h, 0.f}, {w, -h, 0.f}});
    mesh->SetUv({{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace

Ref<GameObject> CreateTexturedQuad(Ref<GameObject> parent, std::string name, Vector2 size,
    std::shared_ptr<Texture2D> texture, const Color& color, Vector3 position)
{
    Ref<GameObject> go = GameObject::Create(std::move(name), parent);
    if (!go)
        return go;
    go->GetTransform().SetLocalPosition(position);
    go->AddComponent<MeshFilter>()->SetMesh(QuadMesh(size));
    // Each quad gets its own material, so recolouring one leaves the others alone. The texture is
    // null for quads from CreateQuad.
    auto material = Material::Create();
    material->SetColor(color);
    material->SetMainTexture(std::move(texture));
    go->AddComponent<MeshRenderer>()->SetMaterial(std::move(material));
    return go;
}

Ref<GameObject> CreateQuad(
    Ref<GameObject> parent, std::string name, Vector2 size, const Color& color, Vector3 position)
{
    return CreateTexturedQuad(std::move(parent), std::move(name), size, nullptr, color, position);
}

ClippingPanelScript* CreateClipPanel(
    Ref<GameObject> parent, std::string name, Vector3 position, Vector2 size, float softY, float softX)
{
    Ref<GameObject> panel = GameObject::Create(std::move(name), parent);
    panel->GetTransform().SetLocalPosition(position);
    auto* clip = panel->AddComponent<ClippingPanelScript>();
    // The panel's space has (0, 0) at the window's centre.
    clip->X = -size.x / 2.f;
    // X and Y give the lower left corner: a 600 by 400 window starts at (-300, -200).
    clip->Y = -size.y / 2.f;
    clip->Width = size.x;
    clip->Height = size.y;
    clip->TopSoftRange = clip->BottomSoftRange = softY;
    clip->LeftSoftRange = clip->RightSoftRange = softX;
    return clip;
}

BoxCollider* AddTouchBox(Ref<GameObject> quad, Vector2 size)
{
    auto* box = quad->AddComponent<BoxCollider>();
    box->SetSize({size.x, size.y, 0.f});
    return box;
}

Text* CreateCaption(
    GalleryPage& page, std::string name, std::string_view text, float top, int size, float height)
{
    Text* t = widgets::CreateText(page.Overlay, std::move(name), text, size, theme::kText);
    // In scene terms the strip starts at kWorldTop minus top: top 100 and height 60 cover y from
    // 700 down to 640.
    widgets::TopStrip(*t->Rect(), height, top, theme::kMargin, theme::kMargin);
    return t;
}

Text* CreateCaptionAt(
    GalleryPage& page, std::string name, std::string_view text, Vector2 worldCentre, float width, int size)
{
    Text* t = widgets::CreateText(
        page.Overlay, std::move(name), text, size, theme::kText, widgets::TextAnchor::MiddleCenter);
    RectTransform& rt = *t->Rect();
    // The overlay hangs below the header; its centre line is the scene's
    // x = 0 and its bottom edge the screen's.
    rt.SetAnchors({0.5f, 0.f}, {0.5f, 0.f});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta({width, static_cast<float>(size) * 1.6f});
    // Scene y -160 lies 800 above the bottom edge, as kWorldBottom is -960. A landscape column
    // spans the same portrait height before scaling, so the sum holds there too.
    rt.SetAnchoredPosition({worldCentre.x, worldCentre.y - kWorldBottom});
    return t;
}

Button* CreatePageButton(GalleryPage& page, std::string name, std::string_view label, float top)
{
    Button* button = widgets::CreateSecondaryButton(page.Overlay, std::move(name), label);
    widgets::TopStrip(widgets::RectOf(Ref<GameObject>(&button->GetGameObject())), theme::kTouchTarget, top,
        theme::kMargin, theme::kMargin);
    return button;
}

Vector2 TourScreenPoint(const GalleryPage& page, Vector2 world)
{
    const Vector3 shown = page.Shown(world);
    auto* cam = page.CameraObj ? page.CameraObj->GetComponent<Camera>() : nullptr;
    // Without a camera a scene unit counts as one pixel and the origin moves from the centre to
    // the bottom left: (0, 0) becomes (540, 960).
    if (!cam)
        return {shown.x + kWorldHalfWidth, shown.y - kWorldBottom};
    const Vector3 screen = cam->WorldToScreenPoint(shown);
    return {screen.x, screen.y};
}

// The press covers the starting point, so i runs from 1: 4 frames visit 0.25, 0.5, 0.75 and 1 of
// the way. Each point is mapped by itself, so in landscape a drag across Split jumps between the
// columns. With holdFlag set, the release is left to the caller.
void TourDrag(Harness& h, const GalleryPage& page, Vector2 from, Vector2 to, int frames, bool holdFlag)
{
    constexpr int kFinger = 1;
    h.TouchDown(TourScreenPoint(page, from), kFinger);
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        h.TouchMove(TourScreenPoint(page, from + (to - from) * t), kFinger);
    }
    if (!holdFlag)
        h.TouchUp(TourScreenPoint(page, to), kFinger);
}

// The object hangs under World, so it is destroyed with the page.
OnMouseDownUpEmuScript* AddTouchEmulation(GalleryPage& page)
{
    Ref<GameObject> go = GameObject::Create("Touches", page.World);
    auto* emu = go->AddComponent<OnMouseDownUpEmuScript>();
    emu->CameraObj = page.CameraObj;
    return emu;
}

} // namespace kwo::gallery
