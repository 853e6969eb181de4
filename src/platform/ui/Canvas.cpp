#include "platform/ui/Canvas.h"

#include "platform/base/AppContext.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <iterator>

namespace kwo::platform {

namespace {

// The current app's screen size for canvases that were given none.
struct DefaultSize {
    int width = 540;
    int height = 960;
};
DefaultSize& Default()
{
    return AppContext::Current().Get<DefaultSize>();
}

// Lays out what changed since the last pass: an object is visited when it
// carries a layout mark (it or something below it changed) or when its
// parent's rectangle changed; every clean subtree is skipped, and so are
// the children of an object that changed only itself in a way that leaves
// them where they are (a list's content growing at its bottom edge).
// `parentRect` is the parent's current rectangle (empty when the parent has
// none), or null at the start of the walk: a long list then computes each
// rectangle once instead of asking every ancestor for every row.
void LayoutTree(GameObject& go, bool parentChanged, const Rect* parentRect)
{
    Transform& t = go.GetTransform();
    if (!parentChanged && !t.LayoutDirty())
        return;
    // Cleared first: what this visit changes below gets marked again and is
    // seen in this pass or the next. The mark from below stays until the
    // controllers have run, so a layout group can tell that its children
    // are as it left them.
    t.ClearLayoutDirty();
    auto* rt = go.GetComponent<RectTransform>();
    if (rt) {
        if (parentRect)
            rt->ApplyToTransform(*parentRect);
        else
            rt->ApplyToTransform();
    }
    LayoutController* controllers[4];
    size_t count = 0;
    VerticalLayoutGroup* group = nullptr;
    if (go.ActiveInHierarchy())
        go.ForEachComponent<LayoutController>([&](LayoutController& lc) {
            if (count < std::size(controllers) && dynamic_cast<Component&>(lc).Enabled()) {
                controllers[count++] = &lc;
                if (!group)
                    group = dynamic_cast<VerticalLayoutGroup*>(&lc);
            }
        });
    for (size_t i = 0; i < count; ++i)
        controllers[i]->LayoutBeforeChildren();
    // The controllers just placed the children, which marked this object
    // again; that mark is done with (the children themselves are visited
    // below), and keeping it would make every frame after a change lay the
    // whole group out once more and leave its placement unusable for
    // culling.
    const bool below = t.LayoutBelowDirty();
    t.ClearLayoutDirty();
    t.ClearLayoutBelowDirty();
    // This object's rectangle as its children see it, taken after its
    // controllers have sized it.
    auto ownRect = [&] {
        if (!rt)
            return Rect{};
        return parentRect ? rt->RectWithin(parentRect->Size()) : rt->GetRect();
    };
    // Inactive subtrees are placed too, so a page read before it is shown
    // reports the rectangles it will have.
    auto walk = [&](bool all, const Rect& mine) {
        // A copy: a layout controller may switch children on or off. The
        // few children of a row are copied to the stack.
        const std::vector<Transform*>& live = t.Children();
        if (live.size() <= 4) {
            Transform* few[4];
            const size_t n = live.size();
            std::copy(live.begin(), live.end(), few);
            for (size_t i = 0; i < n; ++i)
                if (!few[i]->GetGameObject().IsBeingDestroyed())
                    LayoutTree(few[i]->GetGameObject(), all, &mine);
            return;
        }
        const std::vector<Transform*> children = live;
        for (size_t i = 0; i < children.size(); ++i) {
            GameObject::PrefetchChildren(children, i);
            if (!children[i]->GetGameObject().IsBeingDestroyed())
                LayoutTree(children[i]->GetGameObject(), all, &mine);
        }
    };
    const Rect mine = ownRect();
    Rect before;
    bool moved = rt && rt->TakeRectChange(mine, before);
    // Children that a group pinned to its upper left corner stay where they
    // are while that corner does.
    if (moved && group && group->PinsAllChildrenTopLeft() && before.x == mine.x
        && before.YMax() == mine.YMax())
        moved = false;
    if (moved || below)
        walk(moved, mine);
    bool again = false;
    for (size_t i = 0; i < count; ++i)
        again = controllers[i]->LayoutAfterChildren() || again;
    if (again)
        walk(true, ownRect());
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

bool Overlaps(const Rect& a, const Rect& b)
{
    return a.x <= b.XMax() && b.x <= a.XMax() && a.y <= b.YMax() && b.y <= a.YMax();
}

// The children of `go` that can be seen through `clip` (world units), when
// its layout group knows where it put them; none when every child must be
// looked at.
const std::vector<VerticalLayoutGroup::PlacedChild>* VisibleChildren(
    GameObject& go, const Rect& clip, size_t& begin, size_t& end)
{
    if (go.GetTransform().ChildCount() < 8)
        return nullptr;
    auto* group = go.GetComponent<VerticalLayoutGroup>();
    const auto* placed = group && group->Enabled() ? group->CurrentPlacement() : nullptr;
    if (!placed)
        return nullptr;
    // The clip's vertical span in the group's own space; under a rotation
    // the span of the four corners still holds every visible row.
    const Matrix4x4 toLocal = go.GetTransform().WorldToLocalMatrix();
    float y0 = 0.f, y1 = 0.f;
    const Vector3 corners[4] = {{clip.x, clip.y, 0.f}, {clip.XMax(), clip.y, 0.f}, {clip.x, clip.YMax(), 0.f},
        {clip.XMax(), clip.YMax(), 0.f}};
    for (int i = 0; i < 4; ++i) {
        const float y = toLocal.MultiplyPoint(corners[i]).y;
        y0 = i == 0 ? y : std::min(y0, y);
        y1 = i == 0 ? y : std::max(y1, y);
    }
    // Children run top to bottom: a row is seen when its bottom is below
    // the clip's top and its top above the clip's bottom.
    const auto first = std::partition_point(placed->begin(), placed->end(),
        [&](const VerticalLayoutGroup::PlacedChild& c) { return c.bottom >= y1; });
    const auto last = std::partition_point(
        first, placed->end(), [&](const VerticalLayoutGroup::PlacedChild& c) { return c.top > y0; });
    begin = static_cast<size_t>(first - placed->begin());
    end = static_cast<size_t>(last - placed->begin());
    return placed;
}

void DrawTree(GameObject& go, UiDrawContext& ctx)
{
    if (!go.ActiveSelf() || go.IsBeingDestroyed())
        return;
    CanvasDrawable* drawn[8];
    size_t count = 0;
    go.ForEachComponent<CanvasDrawable>([&](CanvasDrawable& d) {
        if (!dynamic_cast<Component&>(d).Enabled())
            return;
        d.Draw(ctx);
        if (count < std::size(drawn))
            drawn[count++] = &d;
    });
    for (size_t i = 0; i < count; ++i)
        drawn[i]->BeginChildren(ctx);
    size_t begin = 0, end = 0;
    const auto* visible = ctx.masked ? VisibleChildren(go, ctx.WorldClip(), begin, end) : nullptr;
    if (visible) {
        for (size_t i = begin; i < end; ++i)
            DrawTree((*visible)[i].transform->GetGameObject(), ctx);
    } else if (ctx.masked && go.GetTransform().ChildCount() >= 8) {
        // A long list whose placement just changed: each child is checked
        // against the mask, so none outside it is drawn (and its labels
        // rasterised) for nothing.
        const Rect clip = ctx.WorldClip();
        for (Transform* child : go.GetTransform().Children()) {
            auto* rt = child->GetGameObject().GetComponent<RectTransform>();
            if (rt && !Overlaps(WorldBounds(*rt), clip))
                continue;
            DrawTree(child->GetGameObject(), ctx);
        }
    } else {
        for (Transform* child : go.GetTransform().Children())
            DrawTree(child->GetGameObject(), ctx);
    }
    for (size_t i = count; i-- > 0;)
        drawn[i]->DrawAfterChildren(ctx);
}

void CollectTree(GameObject& go, Rect clip, bool masked, std::vector<Canvas::RaycastEntry>& out)
{
    if (!go.ActiveSelf() || go.IsBeingDestroyed())
        return;
    if (auto* mask = go.GetComponent<RectMask2D>(); mask && mask->Enabled())
        if (auto* rt = go.GetComponent<RectTransform>()) {
            clip = Intersect(clip, WorldBounds(*rt));
            masked = true;
        }
    go.ForEachComponent<Graphic>([&](Graphic& g) {
        if (g.Enabled() && g.RaycastTarget())
            out.push_back({&g, clip});
    });
    size_t begin = 0, end = 0;
    if (const auto* visible = masked ? VisibleChildren(go, clip, begin, end) : nullptr) {
        for (size_t i = begin; i < end; ++i)
            CollectTree((*visible)[i].transform->GetGameObject(), clip, masked, out);
        return;
    }
    for (Transform* child : go.GetTransform().Children())
        CollectTree(child->GetGameObject(), clip, masked, out);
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
    Default().width = std::max(1, width);
    Default().height = std::max(1, height);
}

void Canvas::Awake()
{
    if (!GetGameObject().GetComponent<RectTransform>())
        GetGameObject().AddComponent<RectTransform>();
    const DefaultSize& size = Default();
    SetScreenSize(mScreenW > 0 ? mScreenW : size.width, mScreenH > 0 ? mScreenH : size.height);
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
    LayoutTree(GetGameObject(), false, nullptr);
}

void Canvas::Render(Renderer2D& renderer)
{
    if (!GetGameObject().ActiveInHierarchy() || !Enabled())
        return;
    UiDrawContext ctx{renderer, mScale, mScreenH,
        {0.f, 0.f, static_cast<float>(mScreenW), static_cast<float>(mScreenH)}, false};
    DrawTree(GetGameObject(), ctx);
}

void Canvas::CollectRaycastTargets(std::vector<RaycastEntry>& out)
{
    if (!GetGameObject().ActiveInHierarchy() || !Enabled())
        return;
    const Vector2 size = Size();
    CollectTree(GetGameObject(), Rect{0.f, 0.f, size.x, size.y}, false, out);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rt)
{
    if (auto* canvas = rt.GetGameObject().GetComponentInParent<Canvas>())
        canvas->UpdateLayout();
}

} // namespace kwo::platform
