// Where an object is: local position, rotation and scale relative to the
// parent, the parent, and the ordered children. World values are derived
// from the chain of parents on request. Every GameObject has exactly one.
//
// Reparenting refuses cycles, moves between scenes and objects being
// destroyed (it logs and leaves the hierarchy as it was).
#pragma once

#include "platform/scene/Forward.h"
#include "platform/scene/Math.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kwo::platform {

class Transform {
public:
    explicit Transform(class GameObject& owner)
        : mOwner(owner)
    {
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vector3 LocalPosition() const { return mLocalPosition; }
    void SetLocalPosition(Vector3 p);
    // The layout pass putting the object where its parent's layout wants
    // it: the parent is the one being laid out right then, so unlike
    // SetLocalPosition the move leaves the parent's layout mark alone (a
    // mark would only make the next pass lay the parent out once more, and
    // keep its placement from being used for culling in this frame).
    void SetLocalPositionFromLayout(Vector3 p);
    Quaternion LocalRotation() const { return mLocalRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalEulerAngles() const { return mLocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }
    Vector3 LocalScale() const { return mLocalScale; }
    void SetLocalScale(Vector3 s);

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    // Product of the scales up the chain (exact without rotated, skewing parents).
    Vector3 LossyScale() const;

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocalMatrix().MultiplyPoint(world); }
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Rotation().Inverse() * d; }
    Vector3 TransformVector(Vector3 v) const { return LocalToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return WorldToLocalMatrix().MultiplyVector(v); }

    Transform* Parent() const { return mParent; }
    // Null makes the object a root of its scene. With worldPositionStays the
    // local values are recomputed so the world placement does not change.
    // Returns false (and changes nothing) for a refused move.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;

    int ChildCount() const { return static_cast<int>(mChildren.size()); }
    // Null when i is out of range.
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& Children() const { return mChildren; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Descendant by relative path "A/B/C"; null when a step is missing.
    Transform* Find(std::string_view path) const;

    // Bumped on every change of this transform's local values, parent or
    // sibling place.
    uint64_t ChangeCount() const { return mChangeCount; }
    // Moves on whenever any transform anywhere changes: a cache of world
    // values that saw the same epoch is still right.
    static uint64_t WorldEpoch();

    // Layout bookkeeping for the UI layer. A mark says this object must be
    // laid out again; its ancestors carry a mark too, so the layout pass
    // finds it from the root and skips every clean subtree. Their marks also
    // say that the change is below them: an object marked only for itself
    // (its own size changed) can keep children that do not depend on that
    // change where they are. A move of this transform, a child leaving or
    // the children's order changing marks the parent as changed below (a
    // layout group may place the children back).
    void MarkLayoutDirty();
    void MarkLayoutDirtyFromChild();
    bool LayoutDirty() const { return mLayoutDirty; }
    bool LayoutBelowDirty() const { return mLayoutBelow; }
    void ClearLayoutDirty() { mLayoutDirty = false; }
    void ClearLayoutBelowDirty() { mLayoutBelow = false; }

    class GameObject& GetGameObject() const { return mOwner; }
    class GameObject& GameObject() const { return mOwner; }

private:
    friend class Scene;
    class GameObject& mOwner;
    Transform* mParent = nullptr;
    std::vector<Transform*> mChildren;
    Vector3 mLocalPosition;
    Quaternion mLocalRotation;
    Vector3 mLocalScale{1.f, 1.f, 1.f};
    uint64_t mChangeCount = 0;
    // World matrix as of a transform epoch (any change anywhere moves the
    // epoch on), so repeated reads between changes — drawing, hit tests —
    // do not multiply the whole parent chain each time. Kept only by
    // transforms with children (the chain above a leaf is what repeats),
    // so the labels of a long list do not each carry one.
    struct WorldCache {
        Matrix4x4 world;
        uint64_t epoch = 0;
    };
    mutable std::unique_ptr<WorldCache> mWorldCache;
    bool mLayoutDirty = false;
    bool mLayoutBelow = false;
    void Touch();
    void TouchQuietly();
};

} // namespace kwo::platform
