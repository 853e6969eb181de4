// MeshFilter holds the mesh of an object; MeshRenderer draws it with a
// material through every camera whose culling mask has the object's layer.
// Material() gives this renderer its own copy of a shared material on first
// use (so changing one sprite's texture leaves the others alone);
// SharedMaterial() is the material as set.
#pragma once

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Behaviour.h"

#include <memory>

namespace kwo::platform {

class MeshFilter : public Behaviour<MeshFilter> {
public:
    const std::shared_ptr<Mesh>& GetMesh() const { return mMesh; }
    void SetMesh(std::shared_ptr<Mesh> m) { mMesh = std::move(m); }

private:
    std::shared_ptr<Mesh> mMesh;
};

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    // Listed by the scene for its renderer, which then needs no walk of the tree.
    uint8_t FramePasses() const override
    {
        return static_cast<uint8_t>(Behaviour::FramePasses() | kPassListed);
    }
    MeshRenderer() = default;
    // A copied renderer shares the material until it asks for its own.
    KWO_SCENE_FIELDS(MeshRenderer, Component, mMaterial, mSortingOrder)

    const std::shared_ptr<Material>& SharedMaterial() const { return mMaterial; }
    void SetSharedMaterial(std::shared_ptr<Material> m)
    {
        mMaterial = std::move(m);
        mOwnsMaterial = false;
    }
    // This renderer's own material (made from the shared one, or new).
    Material& GetMaterial();
    void SetMaterial(std::shared_ptr<Material> m)
    {
        mMaterial = std::move(m);
        mOwnsMaterial = true;
    }
    // Within one render queue, higher orders are drawn later (on top).
    int SortingOrder() const { return mSortingOrder; }
    void SetSortingOrder(int o) { mSortingOrder = o; }

private:
    std::shared_ptr<Material> mMaterial;
    bool mOwnsMaterial = false;
    int mSortingOrder = 0;
};

} // namespace kwo::platform
