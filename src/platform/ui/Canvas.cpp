#include "platform/ui/Canvas.h"

#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

namespace {

int gDefaultW = 540;
int gDefaultH = 960;

void LayoutTree(GameObject& go)
{
    auto* rt = go.GetComponent<RectTransform>();
    if (rt)
        rt->ApplyToTransform();
    std::vector<LayoutController*> controllers;
    if (go.ActiveInHierarchy())
        for (Component* c : go.AllComponents())
            if (auto* lc = dynamic_cast<LayoutController*>(c); lc && c->Enabled())
                controllers.push_back(lc);
    for (auto* lc : controllers)
        lc->LayoutBeforeChildren();
    // Inactive subtrees are placed too, so a page read before it is shown
    // reports the rectangles it will have.
    auto walk = [&] {
        // A copy: a layout controller may switch children on or off.
        const std::vector<Transform*> children = go.GetTransform().Children();
        for (Transform* child : children)
            if (!child->GetGameObject().IsBeingDestroyed())
                LayoutTree(child->GetGameObject());
    };
    walk();
    bool again = false;
    for (auto* lc : controllers)
        again = lc->LayoutAfterChildren() || again;
    if (again)
        walk();
}

void DrawTree(GameObject& go, UiDrawContext& ctx)
{
    if (!go.ActiveSelf() || go.IsBeingDestroyed())
        return;
    const auto components = go.AllComponents();
    std::vector<CanvasDrawable*> drawn;
    for (Component* c : components)
        if (auto* d = dynamic_cast<CanvasDrawable*>(c); d && c->Enabled()) {
            d->Draw(ctx);
            drawn.push_back(d);
        }
    for (CanvasDrawable* d : drawn)
        d->BeginChildren(ctx);
    for (Transform* child : go.GetTransform().Children())
        DrawTree(child->GetGameObject(), ctx);
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        (*it)->DrawAfterChildren(ctx);
}

Rect Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect WorldBounds(const RectTransform& rt)
{
    const auto c = rt.GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void CollectTree(GameObject& go, Rect clip, std::vector<Canvas::RaycastEntry>& out)
{
    if (!go.ActiveSelf() || go.IsBeingDestroyed())
        return;
    if (auto* mask = go.GetComponent<RectMask2D>(); mask && mask->Enabled())
        if (auto* rt = go.GetComponent<RectTransform>())
            clip = Intersect(clip, WorldBounds(*rt));
    for (Component* c : go.AllComponents())
        if (auto* g = dynamic_cast<Graphic*>(c); g && g->Enabled() && g->RaycastTarget())
            out.push_back({g, clip});
    for (Transform* child : go.GetTransform().Children())
        CollectTree(child->GetGameObject(), clip, out);
}

void CollectCanvases(Transform& t, std::vector<Canvas*>& out)
{
    if (t.GetGameObject().IsBeingDestroyed())
        return;
    if (auto* c = t.GetGameObject().GetComponent<Canvas>()) {
        out.push_back(c);
        return; // nested canvases are drawn as part of their parent
    }
    for (Transform* child : t.Children())
        CollectCanvases(*child, out);
}

} // namespace

std::vector<Canvas*> Canvas::All(Scene& scene)
{
    std::vector<Canvas*> out;
    for (Transform* root : scene.Roots())
        CollectCanvases(*root, out);
    std::stable_sort(out.begin(), out.end(),
        [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

void Canvas::ForceUpdateCanvases()
{
    Scene* scene = Scene::Current();
    if (!scene)
        return;
    for (Canvas* c : All(*scene))
        c->UpdateLayout();
}

void Canvas::SetDefaultScreenSize(int width, int height)
{
    gDefaultW = std::max(1, width);
    gDefaultH = std::max(1, height);
}

void Canvas::Awake()
{
    if (!GetGameObject().GetComponent<RectTransform>())
        GetGameObject().AddComponent<RectTransform>();
    SetScreenSize(mScreenW > 0 ? mScreenW : gDefaultW, mScreenH > 0 ? mScreenH : gDefaultH);
}

void Canvas::SetScreenSize(int width, int height)
{
    mScreenW = std::max(1, width);
    mScreenH = std::max(1, height);
    const float w = static_cast<float>(mScreenW), h = static_cast<float>(mScreenH);
    mScale = w <= h ? std::min(w / kReferenceShort, h / kReferenceLong)
                    : std::min(w / kReferenceLong, h / kReferenceShort);
    if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
        const Vector2 size = Size();
        if (rt->SizeDelta() != size || rt->AnchoredPosition() != size * 0.5f) {
            rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rt->SetPivot({0.5f, 0.5f});
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(size * 0.5f);
        }
    }
}

Vector2 Canvas::Size() const
{
    return {static_cast<float>(mScreenW) / mScale, static_cast<float>(mScreenH) / mScale};
}

void Canvas::UpdateLayout()
{
    SetScreenSize(mScreenW, mScreenH);
    LayoutTree(GetGameObject());
}

void Canvas::Render(Renderer2D& renderer)
{
    if (!GetGameObject().ActiveInHierarchy() || !Enabled())
        return;
    UiDrawContext ctx{renderer, mScale, mScreenH};
    DrawTree(GetGameObject(), ctx);
}

void Canvas::CollectRaycastTargets(std::vector<RaycastEntry>& out)
{
    if (!GetGameObject().ActiveInHierarchy() || !Enabled())
        return;
    const Vector2 size = Size();
    CollectTree(GetGameObject(), Rect{0.f, 0.f, size.x, size.y}, out);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rt)
{
    if (auto* canvas = rt.GetGameObject().GetComponentInParent<Canvas>())
        canvas->UpdateLayout();
}

} // namespace kwo::platform
