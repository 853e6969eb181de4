#include "platform/ui/MeshGraphic.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LayerMask.h"
#include "platform/scene/Transform.h"

#include <vector>

namespace kwo::platform {

MeshGraphic::MeshGraphic()
{
    SetRaycastTarget(false);
}

void MeshGraphic::Awake()
{
    GetGameObject().SetLayer(LayerMask::kUI);
}

void MeshGraphic::Draw(UiDrawContext& ctx)
{
    const GameObject& go = GetGameObject();
    const auto* filter = go.GetComponent<MeshFilter>();
    auto* renderer = go.GetComponent<MeshRenderer>();
    if (!filter || !filter->GetMesh() || !renderer || !renderer->Enabled() || !renderer->SharedMaterial())
        return;
    const Mesh& mesh = *filter->GetMesh();
    if (!mesh.IsValid() || mesh.Triangles().empty())
        return;
    const Material& material = *renderer->SharedMaterial();
    const Matrix4x4 m = GetTransform().LocalToWorldMatrix();
    const auto& v = mesh.Vertices();
    const auto& uv = mesh.Uv();
    const auto& colours = mesh.Colors();
    const Vector2 offset = material.MainTextureOffset();
    const Vector2 scale = material.MainTextureScale();
    const Color tint = material.GetColor() * DisplayedColor();
    std::vector<ScreenVertex> vertices(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        vertices[i].position = ctx.ToScreen(m.MultiplyPoint(v[i]));
        vertices[i].color = colours.size() == v.size() ? tint * colours[i] : tint;
        const Vector2 t = uv.size() == v.size() ? uv[i] : Vector2{};
        vertices[i].uv = {offset.x + t.x * scale.x, offset.y + t.y * scale.y};
    }
    ctx.renderer.DrawGeometry(material.DrawnTexture(), vertices, mesh.Triangles());
}

} // namespace kwo::platform
