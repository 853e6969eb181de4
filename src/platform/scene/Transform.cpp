/*
 * Edits and reads a tree of transforms in which only local values are stored and world values are
 * worked out through the parents. The local setters store a value and call Touch, which raises the
 * change count and the shared epoch and marks the parent for layout; the world setters convert
 * into the parent's space and then use the local ones. A moved epoch makes every cached world
 * matrix stale at once, so no change has to look for its descendants. Reparenting runs all its
 * checks before it alters anything, and sibling order is simply the order of the parent's child
 * list or of the scene's roots.
 */
#include "platform/scene/Transform.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace kwo::platform {

namespace {
// Starts above the 0 that a new WorldCache holds, so a cache not yet filled cannot match.
uint64_t gEpoch = 1;
} // namespace

uint64_t Transform::WorldEpoch()
{
    return gEpoch;
}

void Transform::TouchQuietly()
{
    ++mChangeCount;
    ++gEpoch;
}

void Transform::Touch()
{
    TouchQuietly();
    if (mParent)
        mParent->MarkLayoutDirtyFromChild();
}

void Transform::MarkLayoutDirty()
{
    mLayoutDirty = true;
    // Every mark keeps its ancestors marked as changed below, so the walk
    // up ends at the first one that already is.
    for (Transform* t = mParent; t && !t->mLayoutBelow; t = t->mParent) {
        t->mLayoutDirty = true;
        t->mLayoutBelow = true;
    }
}

void Transform::MarkLayoutDirtyFromChild()
{
    // The walk in MarkLayoutDirty begins at the parent, so setting this object's own flag first
    // does not cut it short.
    mLayoutBelow = true;
    MarkLayoutDirty();
}

void Transform::SetLocalPosition(Vector3 p)
{
    mLocalPosition = p;
    Touch();
}

void Transform::SetLocalPositionFromLayout(Vector3 p)
{
    mLocalPosition = p;
    TouchQuietly();
}

void Transform::SetLocalRotation(Quaternion q)
{
    mLocalRotation = q;
    Touch();
}

void Transform::SetLocalScale(Vector3 s)
{
    mLocalScale = s;
    Touch();
}

Matrix4x4 Transform::LocalToWorldMatrix() const
{
    if (mWorldCache && mWorldCache->epoch == gEpoch)
        return mWorldCache->world;
    const Matrix4x4 local = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    // The recursion fills the cache of each ancestor on the way, so the next sibling asked in the
    // same epoch costs one multiplication.
    const Matrix4x4 world = mParent ? mParent->LocalToWorldMatrix() * local : local;
    if (mChildren.empty())
        return world;
    if (!mWorldCache)
        mWorldCache = std::make_unique<WorldCache>();
    mWorldCache->world = world;
    mWorldCache->epoch = gEpoch;
    return world;
}

Vector3 Transform::Position() const
{
    return mParent ? mParent->LocalToWorldMatrix().MultiplyPoint(mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(Vector3 world)
{
    SetLocalPosition(mParent ? mParent->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const
{
    return mParent ? mParent->Rotation() * mLocalRotation : mLocalRotation;
}

void Transform::SetRotation(Quaternion world)
{
    // World rotation is parent times local, hence the parent's inverse goes on the left.
    // Normalizing keeps rounding errors from building up.
    SetLocalRotation(mParent ? (mParent->Rotation().Inverse() * world).Normalized() : world);
}

Vector3 Transform::LossyScale() const
{
    return mParent ? Vector3::Scale(mParent->LossyScale(), mLocalScale) : mLocalScale;
}

namespace {
// With a world scale of 3, a parent scale of 2 gives a local 1.5, while a parent scale of 0 gives
// 3 instead of infinity.
float SafeDiv(float a, float b)
{
    return std::fabs(b) < 1e-12f ? a : a / b;
}
} // namespace

bool Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // Naming the current parent again succeeds without moving the object among its siblings.
    if (parent == mParent)
        return true;
    class GameObject& go = mOwner;
    Scene& scene = go.GetScene();
    if (go.IsBeingDestroyed() || (parent && parent->mOwner.IsBeingDestroyed())) {
        Log::Warning("SetParent refused: " + go.Path() + " or its new parent is being destroyed");
        return false;
    }
    if (parent && &parent->mOwner.GetScene() != &scene) {
        Log::Warning("SetParent refused: " + go.Path() + " and its new parent are in different scenes");
        return false;
    }
    // IsChildOf counts the transform itself, so this one test also refuses an object as its own
    // parent.
    if (parent && parent->IsChildOf(*this)) {
        Log::Warning("SetParent refused: " + go.Path() + " cannot go under itself or its own child");
        return false;
    }
    // A suspended scene refreshes nothing now (a copy being assembled is
    // refreshed as a whole once it is placed), so the walks to the root
    // that would find out whether the move switches it are skipped.
    const bool refreshes = scene.mSuspend == 0;
    const bool wasActive = refreshes && go.ActiveInHierarchy();
    // Only a move that keeps the world placement needs it: a copied tree
    // joins its parents with local values, and each join would otherwise
    // multiply out the whole chain above it.
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // Read while mParent is still the old parent; after the switch these calls would answer for
    // the new chain.
    if (worldPositionStays) {
        worldPos = Position();
        worldRot = Rotation();
        worldScale = LossyScale();
    }

    scene.DetachFromParent(*this);
    mParent = parent;
    ++scene.mHierarchyVersion;
    if (parent)
        parent->mChildren.push_back(this);
    else
        scene.mRoots.push_back(this);

    // Cycles were refused above, so the new parent's chain does not contain this transform and its
    // world values do not depend on the ones being rewritten here.
    if (worldPositionStays) {
        if (parent) {
            mLocalPosition = parent->InverseTransformPoint(worldPos);
            mLocalRotation = (parent->Rotation().Inverse() * worldRot).Normalized();
            const Vector3 ps = parent->LossyScale();
            mLocalScale
                = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
        } else {
            mLocalPosition = worldPos;
            mLocalRotation = worldRot;
            mLocalScale = worldScale;
        }
    }
    Touch();
    // Touch marks only from the parent upwards; the moved object needs a mark of its own to be
    // laid out under its new parent.
    MarkLayoutDirty();
    scene.MarkPassOrderChanged();
    if (refreshes && go.ActiveInHierarchy() != wasActive)
        scene.RefreshTree(go);
    return true;
}

Transform* Transform::Root()
{
    Transform* t = this;
    while (t->mParent)
        t = t->mParent;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t; t = t->mParent)
        if (t == &ancestor)
            return true;
    return false;
}

Transform* Transform::GetChild(int i) const
{
    if (i < 0 || i >= ChildCount())
        return nullptr;
    return mChildren[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const
{
    const auto& list = mParent ? mParent->mChildren : mOwner.GetScene().Roots();
    const auto it = std::find(list.begin(), list.end(), this);
    // A transform missing from the list also yields 0, so 0 alone does not prove it is first.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index)
{
    auto& list = mParent ? mParent->mChildren : mOwner.GetScene().mRoots;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // The index counts places after the removal: in A, B, C, D, moving A to 2 gives B, C, A, D.
    // Larger values, such as the one from SetAsLastSibling, clamp to the end.
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, this);
    ++mOwner.GetScene().mHierarchyVersion;
    Touch();
    if (mParent)
        mParent->MarkLayoutDirtyFromChild();
    mOwner.GetScene().MarkPassOrderChanged();
}

Transform* Transform::Find(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        // "A/B" leaves "B" for the next round, and a last step leaves nothing. "A/" therefore
        // finds A, while "/A" and "A//B" meet an empty step and give null.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty())
            return nullptr;
        const Transform* next = nullptr;
        for (Transform* child : at->mChildren)
            if (!child->mOwner.IsBeingDestroyed() && child->mOwner.Name() == step) {
                // The first match is final: if two children are named A and only the second has a
                // B, "A/B" is not found.
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

} // namespace kwo::platform
