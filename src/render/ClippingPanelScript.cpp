/*
 * Clips the renderers below a panel by giving them copies of their materials that carry the
 * panel's rectangle. Start walks the children and swaps the materials in; LateUpdate then writes
 * the current rectangle, soft edges and transform into the copies. The material map connects the
 * two steps, so renderers sharing a material also share its copy.
 */
#include "render/ClippingPanelScript.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace kwo {

using namespace platform;

void ClippingPanelScript::Start()
{
    Refresh();
}

void ClippingPanelScript::Refresh()
{
    mUsedMaterials.clear();
    mOriginals.clear();
    FitChildren(GetGameObject());
    UpdateCopies();
}

void ClippingPanelScript::FitChildren(GameObject& go)
{
    for (Transform* child : go.GetTransform().Children()) {
        GameObject& c = child->GetGameObject();
        if (auto* r = c.GetComponent<MeshRenderer>())
            ApplyMaterials(*r);
        // A child with a panel of its own is fitted here itself, but its children are left to that
        // panel.
        if (!c.GetComponent<ClippingPanelScript>())
            FitChildren(c);
    }
}

void ClippingPanelScript::ApplyMaterials(MeshRenderer& renderer)
{
    const std::shared_ptr<Material>& material = renderer.SharedMaterial();
    if (!material || !material->HasProperty(Material::kClipRectProperty))
        return;
    // Another panel's copy stays with the panel that made it.
    if (material->HasProperty(kCopyProperty) && !mUsedMaterials.count(material.get()))
        return;
    auto it = mUsedMaterials.find(material.get());
    if (it != mUsedMaterials.end()) {
        // No copy here means the renderer already draws with one of this panel's copies.
        if (it->second)
            renderer.SetMaterial(it->second);
        return;
    }
    std::shared_ptr<Material> copy = material->Clone();
    copy->SetFloat(kCopyProperty, 1.f);
    mOriginals.push_back(material);
    mUsedMaterials[material.get()] = copy;
    // Entered as a key too, so that meeting the copy again does not clone it.
    mUsedMaterials[copy.get()] = nullptr;
    // The copy is the panel's; the renderer draws it as its own.
    renderer.SetMaterial(copy);
    // Gives the new copy its values at once, without waiting for the next LateUpdate.
    UpdateCopies();
}

size_t ClippingPanelScript::CopyCount() const
{
    size_t n = 0;
    // Each material has two entries, its own and its copy's: three materials make six entries and
    // a count of 3.
    for (const auto& [m, copy] : mUsedMaterials)
        n += copy != nullptr;
    return n;
}

void ClippingPanelScript::UpdateCopies()
{
    // Takes world positions into the panel's space, in which the rectangle is given.
    const Matrix4x4 toLocal = GetTransform().WorldToLocalMatrix();
    for (const auto& [m, copy] : mUsedMaterials) {
        if (!copy)
            continue;
        // The order is left, bottom, right, top, unlike that of the fields.
        copy->SetVector(
            Material::kClipSoftProperty, {LeftSoftRange, BottomSoftRange, RightSoftRange, TopSoftRange});
        copy->SetVector(Material::kClipRectProperty, {X, Y, Width, Height});
        copy->SetMatrix(Material::kClipMatrixProperty, toLocal);
    }
}

void ClippingPanelScript::LateUpdate()
{
    UpdateCopies();
}

void ClippingPanelScript::OnDestroy()
{
    mUsedMaterials.clear();
    mOriginals.clear();
}

} // namespace kwo
