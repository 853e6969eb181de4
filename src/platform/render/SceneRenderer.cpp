#include "platform/render/SceneRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace kwo::platform {

namespace {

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
        if (auto* f = go.GetComponent<MeshFilter>(); f && f->GetMesh() && r->SharedMaterial())
            items.push_back({r, f->GetMesh().get(), r->SharedMaterial().get(), &go, text});
    }
}

} // namespace

void SceneRenderer::Draw(Scene& scene, Renderer2D& renderer)
{
    Camera::SetScreenSize(renderer.Width(), renderer.Height());
    std::vector<Camera*> cameras;
    std::vector<Item> items;
    Collect(scene, cameras, items);
    if (cameras.empty())
        return;
    std::stable_sort(
        cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    const float screenH = static_cast<float>(renderer.Height());
    std::vector<ScreenVertex> verts;
    for (Camera* cam : cameras) {
        const Rect px = cam->PixelRect();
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
            const float d = cam->WorldToCameraPoint(it.object->GetTransform().Position()).z;
            if (d < cam->NearClipPlane() || d > cam->FarClipPlane())
                continue;
            visible.push_back({&it, d});
        }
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
            for (size_t i = 0; i < v.size(); ++i) {
                const Vector3 sp = cam->WorldToScreenPoint(m.MultiplyPoint(v[i]));
                verts[i].position = {sp.x, screenH - sp.y};
                verts[i].color = col.empty() ? mat.GetColor() : mat.GetColor() * col[i];
                const Vector2 t = uv.empty() ? Vector2{} : uv[i];
                verts[i].uv = {off.x + t.x * scl.x, off.y + t.y * scl.y};
            }
            renderer.DrawGeometry(
                s.item->text ? s.item->text->Texture() : mat.DrawnTexture(), verts, mesh.Triangles());
        }
        renderer.PopClip();
    }
}

} // namespace kwo::platform
