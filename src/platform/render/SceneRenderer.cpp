/*
 * Draws one frame of a scene through a Renderer2D. Cameras and drawable objects are gathered once;
 * then, camera by camera in ascending depth, the objects passing the layer, mesh and near/far
 * tests are sorted and drawn inside the camera's rectangle. Vertices are transformed here, on the
 * CPU, into pixels with y growing downwards. A mesh whose material has a clip matrix also keeps
 * its corners in panel space: it is first offered as an aligned quad with a soft clip, and cut up
 * triangle by triangle when that is refused.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kwo::platform {

namespace {

// Borrowed pointers that must stay valid until Draw returns. Collect fills in all but the text
// only when they are non-null; the text is null for a plain mesh.
struct Item {
    MeshRenderer* renderer;
    const Mesh* mesh;
    Material* material;
    GameObject* object;
    // A text draws its glyph picture in the material's colour.
    TextMesh* text;
};

// The scene keeps its cameras and mesh renderers listed in tree order, so
// a frame does not walk every object (a list page has thousands).
void Collect(Scene& scene, std::vector<Camera*>& cameras, std::vector<Item>& items)
{
    for (const Ref<Component>& ref : scene.PassMembers(kPassListed)) {
        Component* c = ref.Get();
        if (!c)
            continue;
        if (auto* cam = c->As<Camera>()) {
            cameras.push_back(cam);
            continue;
        }
        auto* r = c->As<MeshRenderer>();
        if (!r)
            continue;
        GameObject& go = r->GetGameObject();
        // The first renderer of an object draws it, as the walk did.
        if (go.GetComponent<MeshRenderer>() != r)
            continue;
        TextMesh* text = go.GetComponent<TextMesh>();
        // A text lays itself out (and makes its mesh) when it is first asked.
        if (text)
            text->Size();
        // The filter is read after Size(), because a text that was not yet laid out may have no
        // mesh and would be missing from this frame.
        if (auto* f = go.GetComponent<MeshFilter>(); f && f->GetMesh() && r->SharedMaterial())
            items.push_back({r, f->GetMesh().get(), r->SharedMaterial().get(), &go, text});
    }
}

// A corner of a clipped polygon: its place in the panel's space and what
// the renderer takes.
struct ClipVertex {
    // Decides where the cuts fall and how far the fade has gone; it is not passed on to the
    // renderer.
    Vector2 local;
    ScreenVertex out;
};

// Position, uv and colour all move by the same t, so a cut corner carries the values the uncut
// edge had at that point.
ClipVertex Between(const ClipVertex& a, const ClipVertex& b, float t)
{
    ClipVertex v;
    v.local = a.local + (b.local - a.local) * t;
    v.out.position = a.out.position + (b.out.position - a.out.position) * t;
    v.out.uv = a.out.uv + (b.out.uv - a.out.uv) * t;
    v.out.color = Color::Lerp(a.out.color, b.out.color, t);
    return v;
}

float Coord(const ClipVertex& v, int axis)
{
    return axis == 0 ? v.local.x : v.local.y;
}

// The part of the polygon on one side of the line local[axis] = c.
std::vector<ClipVertex> KeepSide(const std::vector<ClipVertex>& poly, int axis, float c, bool greater)
{
    // Walks the edges in order, including the one from the last corner back to the first. Inside
    // corners are kept and a new one is added where an edge crosses the line, so the winding order
    // survives.
    std::vector<ClipVertex> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const ClipVertex& a = poly[i];
        const ClipVertex& b = poly[(i + 1) % n];
        const float da = greater ? Coord(a, axis) - c : c - Coord(a, axis);
        const float db = greater ? Coord(b, axis) - c : c - Coord(b, axis);
        if (da >= 0.f)
            out.push_back(a);
        // The signs differ here, so da - db is not zero. With da = 3 and db = -1, t is 3 / 4: the
        // crossing lies three quarters of the way to b.
        if ((da >= 0.f) != (db >= 0.f))
            out.push_back(Between(a, b, da / (da - db)));
    }
    // Fewer than three corners enclose no area. An empty polygon also comes back empty, so several
    // cuts can be chained without a test between them.
    return out.size() >= 3 ? out : std::vector<ClipVertex>{};
}

// Draws the triangles cut to the panel's rectangle, their alpha falling to
// nothing over the soft edges. The pieces are split along the inner edges
// of the soft bands too, so the fade, linear in each band, is exact along
// the edges when the colours are interpolated.
void DrawClipped(Renderer2D& renderer, const std::shared_ptr<Texture2D>& texture, const Material& mat,
    const std::vector<ScreenVertex>& verts, const std::vector<Vector2>& local,
    const std::vector<int>& triangles)
{
    const Vector4 r = mat.GetVector(Material::kClipRectProperty);
    const Vector4 soft = mat.GetVector(Material::kClipSoftProperty); // left, bottom, right, top
    if (r.z <= 0.f || r.w <= 0.f)
        return;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.z, y1 = r.y + r.w;
    // A negative softness counts as a hard edge.
    const float sl = std::max(0.f, soft.x), sb = std::max(0.f, soft.y), sr = std::max(0.f, soft.z),
                st = std::max(0.f, soft.w);
    struct Line {
        int axis;
        float c;
    };
    // A split is wanted only where a band ends inside the rectangle. From x0 = 0 to x1 = 100, a
    // left softness of 20 splits at 20, while one of 100 or more adds no line.
    std::vector<Line> splits;
    if (sl > 0.f && x0 + sl < x1)
        splits.push_back({0, x0 + sl});
    if (sr > 0.f && x1 - sr > x0)
        splits.push_back({0, x1 - sr});
    if (sb > 0.f && y0 + sb < y1)
        splits.push_back({1, y0 + sb});
    if (st > 0.f && y1 - st > y0)
        splits.push_back({1, y1 - st});
    // Gives 0 on the edge and 1 from the band's end inwards: 5 units into a band of 20 is 0.25. A
    // band of no width gives 1, which also avoids dividing by zero.
    auto ramp = [](float d, float range) { return range > 0.f ? std::clamp(d / range, 0.f, 1.f) : 1.f; };

    std::vector<ScreenVertex> outVerts;
    std::vector<int> outIdx;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::vector<ClipVertex> poly;
        for (size_t k = 0; k < 3; ++k) {
            const auto i = static_cast<size_t>(triangles[t + k]);
            poly.push_back({local[i], verts[i]});
        }
        poly = KeepSide(poly, 0, x0, true);
        poly = KeepSide(poly, 0, x1, false);
        poly = KeepSide(poly, 1, y0, true);
        poly = KeepSide(poly, 1, y1, false);
        if (poly.empty())
            continue;
        // Each line cuts each piece made so far in two. A piece strictly on one side is empty in
        // one half and whole in the other, so no area is lost.
        std::vector<std::vector<ClipVertex>> pieces{poly};
        for (const Line& line : splits) {
            std::vector<std::vector<ClipVertex>> next;
            for (const auto& piece : pieces) {
                auto lo = KeepSide(piece, line.axis, line.c, false);
                auto hi = KeepSide(piece, line.axis, line.c, true);
                if (!lo.empty())
                    next.push_back(std::move(lo));
                if (!hi.empty())
                    next.push_back(std::move(hi));
            }
            pieces = std::move(next);
        }
        for (const auto& piece : pieces) {
            const int base = static_cast<int>(outVerts.size());
            for (const ClipVertex& v : piece) {
                ScreenVertex sv = v.out;
                // The four fades multiply, so where two bands meet in a corner, 0.5 and 0.5 leave
                // 0.25 of the alpha.
                const float a = ramp(v.local.x - x0, sl) * ramp(x1 - v.local.x, sr) * ramp(v.local.y - y0, sb)
                    * ramp(y1 - v.local.y, st);
                sv.color.a *= a;
                outVerts.push_back(sv);
            }
            // Cutting a triangle by straight lines leaves convex pieces, so a fan from the first
            // corner fills each one: five corners give (0,1,2), (0,2,3) and (0,3,4), shifted by
            // base into the shared vertex list.
            for (size_t k = 1; k + 1 < piece.size(); ++k) {
                outIdx.push_back(base);
                outIdx.push_back(base + static_cast<int>(k));
                outIdx.push_back(base + static_cast<int>(k) + 1);
            }
        }
    }
    if (!outIdx.empty())
        renderer.DrawGeometry(texture, outVerts, outIdx);
}

// The panel's clip rectangle on screen, when the panel's space maps onto
// the screen by a scale and a shift per axis (no turn): read from the
// corners, which are known in both spaces.
bool ScreenClip(const Material& mat, const std::vector<ScreenVertex>& verts,
    const std::vector<Vector2>& local, Renderer2D::SoftClip& out)
{
    if (verts.size() < 2 || local.size() != verts.size())
        return false;
    // Picks the corner farthest from corner 0 on each axis, since the longest span gives the scale
    // with the least rounding error.
    size_t ix = 0, iy = 0;
    for (size_t i = 1; i < verts.size(); ++i) {
        if (std::fabs(local[i].x - local[0].x) > std::fabs(local[ix].x - local[0].x))
            ix = i;
        if (std::fabs(local[i].y - local[0].y) > std::fabs(local[iy].y - local[0].y))
            iy = i;
    }
    // A mesh with no extent on an axis gives no scale for it, and the divisions below would blow
    // up. False sends the caller to DrawClipped.
    const float lx = local[ix].x - local[0].x, ly = local[iy].y - local[0].y;
    if (std::fabs(lx) < 1e-4f || std::fabs(ly) < 1e-4f)
        return false;
    // Solves screen = a * local + b for x, and likewise c and d for y. If local x 0 and 100 land
    // on 50 and 250, then a = 2 and b = 50.
    const float a = (verts[ix].position.x - verts[0].position.x) / lx;
    const float b = verts[0].position.x - a * local[0].x;
    const float c = (verts[iy].position.y - verts[0].position.y) / ly;
    const float d = verts[0].position.y - c * local[0].y;
    // The scale came from a few corners, so each corner is checked against it to a hundredth of a
    // pixel. A turned or skewed panel fails here.
    for (size_t i = 0; i < verts.size(); ++i)
        if (std::fabs(a * local[i].x + b - verts[i].position.x) > 0.01f
            || std::fabs(c * local[i].y + d - verts[i].position.y) > 0.01f)
            return false;
    const Vector4 r = mat.GetVector(Material::kClipRectProperty);
    const Vector4 soft = mat.GetVector(Material::kClipSoftProperty); // left, bottom, right, top
    // A negative scale swaps the two ends, hence the min and fabs below. With c = -1, d = 600, r.y
    // = 100 and r.w = 200, the ends are 500 and 300, giving a top of 300 and a height of 200.
    const float sx0 = a * r.x + b, sx1 = a * (r.x + r.z) + b;
    const float sy0 = c * r.y + d, sy1 = c * (r.y + r.w) + d;
    out.rect = {std::min(sx0, sx1), std::min(sy0, sy1), std::fabs(sx1 - sx0), std::fabs(sy1 - sy0)};
    const float fx = std::fabs(a), fy = std::fabs(c);
    // The panel's left edge is on the screen's left unless the scale turns it round.
    out.left = (a >= 0.f ? soft.x : soft.z) * fx;
    out.right = (a >= 0.f ? soft.z : soft.x) * fx;
    // Screen rows grow downwards: the panel's top is the screen's top when c < 0.
    out.top = (c < 0.f ? soft.w : soft.y) * fy;
    out.bottom = (c < 0.f ? soft.y : soft.w) * fy;
    // For an empty rectangle this is false, and DrawClipped then returns without drawing.
    return r.z > 0.f && r.w > 0.f;
}

} // namespace

void SceneRenderer::Draw(Scene& scene, Renderer2D& renderer)
{
    // The size is static, shared by all cameras, so it is set for this renderer before any camera
    // is asked for pixel coordinates.
    Camera::SetScreenSize(renderer.Width(), renderer.Height());
    std::vector<Camera*> cameras;
    std::vector<Item> items;
    Collect(scene, cameras, items);
    if (cameras.empty())
        return;
    // The sort is stable, so cameras of equal depth keep the order in which they were collected.
    std::stable_sort(
        cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    const float screenH = static_cast<float>(renderer.Height());
    std::vector<ScreenVertex> verts;
    std::vector<Vector2> local;
    for (Camera* cam : cameras) {
        const Rect px = cam->PixelRect();
        // The camera's rectangle is measured from the bottom and the renderer's from the top: on a
        // 600 pixel screen, y = 100 with height 200 has YMax 300 and so starts at row 300.
        const Rect clip{px.x, screenH - px.YMax(), px.width, px.height};
        if (cam->ClearFlags() == CameraClearFlags::SolidColor)
            renderer.FillRect(clip, cam->BackgroundColor());
        struct Sorted {
            const Item* item;
            float distance;
        };
        std::vector<Sorted> visible;
        for (const Item& it : items) {
            if (!cam->SeesLayer(it.object->Layer()) || !it.mesh->IsValid() || it.mesh->Triangles().empty())
                continue;
            // Only the object's own position is tested, so a large mesh appears or vanishes as a
            // whole when that point crosses the near or far plane.
            const float d = cam->WorldToCameraPoint(it.object->GetTransform().Position()).z;
            if (d < cam->NearClipPlane() || d > cam->FarClipPlane())
                continue;
            visible.push_back({&it, d});
        }
        // Within a transparent queue the sorting order counts only when the distances are exactly
        // equal; in lower queues distance is ignored. Full ties keep the collected order.
        std::stable_sort(visible.begin(), visible.end(), [](const Sorted& a, const Sorted& b) {
            const int qa = a.item->material->RenderQueue(), qb = b.item->material->RenderQueue();
            if (qa != qb)
                return qa < qb;
            if (qa >= Material::kTransparentQueue && a.distance != b.distance)
                return a.distance > b.distance;
            return a.item->renderer->SortingOrder() < b.item->renderer->SortingOrder();
        });
        renderer.PushClip(clip);
        for (const Sorted& s : visible) {
            const Mesh& mesh = *s.item->mesh;
            const Material& mat = *s.item->material;
            const Matrix4x4 m = s.item->object->GetTransform().LocalToWorldMatrix();
            const auto& v = mesh.Vertices();
            const auto& uv = mesh.Uv();
            const auto& col = mesh.Colors();
            const Vector2 off = mat.MainTextureOffset(), scl = mat.MainTextureScale();
            verts.resize(v.size());
            const bool clipped = mat.HasMatrix(Material::kClipMatrixProperty);
            const Matrix4x4 toPanel = clipped ? mat.GetMatrix(Material::kClipMatrixProperty) : Matrix4x4{};
            // Left empty for unclipped meshes; for clipped ones it runs index for index beside
            // verts, which ScreenClip and DrawClipped rely on.
            local.resize(clipped ? v.size() : 0);
            for (size_t i = 0; i < v.size(); ++i) {
                const Vector3 world = m.MultiplyPoint(v[i]);
                if (clipped) {
                    const Vector3 p = toPanel.MultiplyPoint(world);
                    local[i] = {p.x, p.y};
                }
                const Vector3 sp = cam->WorldToScreenPoint(world);
                verts[i].position = {sp.x, screenH - sp.y};
                // Colours and uvs may be absent, but when present they must cover each vertex, as
                // they are read by the vertex's index.
                verts[i].color = col.empty() ? mat.GetColor() : mat.GetColor() * col[i];
                const Vector2 t = uv.empty() ? Vector2{} : uv[i];
                verts[i].uv = {off.x + t.x * scl.x, off.y + t.y * scl.y};
            }
            const std::shared_ptr<Texture2D> texture
                = s.item->text ? s.item->text->Texture() : mat.DrawnTexture();
            if (clipped) {
                // The order matters: soft is filled by ScreenClip and used only if that succeeded.
                // If either step refuses, the triangles are cut by hand.
                Renderer2D::SoftClip soft;
                if (!ScreenClip(mat, verts, local, soft)
                    || !renderer.DrawAlignedQuad(texture.get(), verts, mesh.Triangles(), &soft))
                    DrawClipped(renderer, texture, mat, verts, local, mesh.Triangles());
            } else if (!renderer.DrawAlignedQuad(texture.get(), verts, mesh.Triangles())) {
                renderer.DrawGeometry(texture, verts, mesh.Triangles());
            }
        }
        renderer.PopClip();
    }
}

} // namespace kwo::platform
