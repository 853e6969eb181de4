/*
 * Draws an object's mesh through the canvas renderer instead of a scene camera. Draw turns each
 * vertex into a screen position, a tinted colour and a texture coordinate, then offers the result
 * to DrawAsQuad. That accepts only a plain textured rectangle; when it returns false nothing has
 * been drawn yet, and Draw sends the same vertices as general geometry.
 */
#include "platform/ui/MeshGraphic.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LayerMask.h"
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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
        // Mesh colours and UVs count only when there is one per vertex. Otherwise the tint stands
        // alone, and each UV falls back to the material's texture offset.
        vertices[i].color = colours.size() == v.size() ? tint * colours[i] : tint;
        const Vector2 t = uv.size() == v.size() ? uv[i] : Vector2{};
        vertices[i].uv = {offset.x + t.x * scale.x, offset.y + t.y * scale.y};
    }
    if (!DrawAsQuad(ctx, material.DrawnTexture(), vertices, mesh.Triangles()))
        ctx.renderer.DrawGeometry(material.DrawnTexture(), vertices, mesh.Triangles());
}

bool MeshGraphic::DrawAsQuad(UiDrawContext& ctx, const std::shared_ptr<Texture2D>& texture,
    std::span<const ScreenVertex> v, std::span<const int> triangles)
{
    // A sprite's quad: four corners of a rectangle on the screen showing a
    // rectangle of the texture, in one colour.
    if (!texture || v.size() != 4 || triangles.size() != 6)
        return false;
    float u0 = v[0].uv.x, u1 = u0, v0 = v[0].uv.y, v1 = v0;
    for (const auto& p : v) {
        u0 = std::min(u0, p.uv.x), u1 = std::max(u1, p.uv.x);
        v0 = std::min(v0, p.uv.y), v1 = std::max(v1, p.uv.y);
        if (!(p.color == v[0].color))
            return false;
    }
    // Finds the vertex showing a given corner of the texture rectangle, so the order of the
    // vertices in the mesh does not matter.
    const auto corner = [&](float u, float w) -> const ScreenVertex* {
        for (const auto& p : v)
            if (std::abs(p.uv.x - u) < 1e-6f && std::abs(p.uv.y - w) < 1e-6f)
                return &p;
        return nullptr;
    };
    const ScreenVertex* a = corner(u0, v0);
    const ScreenVertex* b = corner(u1, v0);
    const ScreenVertex* c = corner(u0, v1);
    const ScreenVertex* d = corner(u1, v1);
    // Four equal UVs, as a mesh without UVs gets, span no texture rectangle and go to the general
    // path.
    if (!a || !b || !c || !d || u1 <= u0 || v1 <= v0)
        return false;
    const Vector2 along = b->position - a->position;
    const Vector2 up = c->position - a->position;
    const Vector2 far = a->position + along + up - d->position;
    const float width = along.Magnitude(), height = up.Magnitude();
    // The dot product is scaled by both lengths, so the right-angle test is equally strict at any
    // size. The last test wants the fourth corner within half a unit of where the other three put
    // it.
    if (width < 1e-3f || height < 1e-3f || std::abs(Vector2::Dot(along, up)) > 1e-3f * width * height
        || far.Magnitude() > 0.5f)
        return false;
    // Screen y runs down: a turn of the u axis by `degrees` clockwise turns
    // the upright v axis (0, -1) to (sin, -cos).
    const float turn = std::atan2(along.y, along.x);
    // A picture mirrored left to right has its u axis pointing left, so the turn is 180 degrees
    // and upright becomes (0, 1). The v axis still points up the screen, (0, -1), so the product
    // is negative and the flip completes the mirroring.
    const bool flipV = Vector2::Dot(up, {std::sin(turn), -std::cos(turn)}) < 0.f;
    ctx.renderer.DrawTextureQuad(texture, {u0, v0, u1 - u0, v1 - v0}, a->position + (along + up) * 0.5f,
        {width, height}, turn * 180.f / std::numbers::pi_v<float>, flipV, v[0].color);
    return true;
}

} // namespace kwo::platform
