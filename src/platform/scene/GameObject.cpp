/*
 * Builds, changes, messages, destroys and copies the objects of a scene. Handles are resolved at
 * the entry points, and code that must outlast a callback keeps a Ref rather than a pointer,
 * because handlers may destroy what they run on. Copying goes through CopyInstance: CopyTree
 * builds a detached duplicate and records original-to-copy pairs, Redirect uses those pairs to
 * retarget the Refs, and only then is the copy parented and refreshed. Destruction is handed to
 * the scene, either queued or immediate.
 */
#include "platform/scene/GameObject.h"

#include "platform/base/Log.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_set>

namespace kwo::platform {

namespace {
// Object names are few and repeat (every copy of a template has its name);
// each distinct one is stored once and never freed. Main thread only.
const std::string* Intern(std::string name)
{
    static std::unordered_set<std::string> names;
    // For a name already present, insert returns the existing element. Elements of an
    // unordered_set keep their address through a rehash, so the pointers held by objects stay
    // valid as the set grows.
    return &*names.insert(std::move(name)).first;
}
} // namespace

GameObject::GameObject(Scene& scene, std::string name)
    : mName(Intern(std::move(name)))
    , mScene(&scene)
    , mTransform(*this)
{
}

void GameObject::SetName(std::string name)
{
    mName = Intern(std::move(name));
}

GameObject::~GameObject()
{
    // Components go first: their destructors may still look at the object.
    mComponents.clear();
}

Ref<GameObject> GameObject::Create(std::string name, Ref<GameObject> parent)
{
    GameObject* p = parent.Get();
    // Slot 0 means no parent was asked for and makes a root. A nonzero slot that resolves to null
    // is a handle to a destroyed object, and must not quietly become a root.
    if (parent.Slot() != 0 && !p) {
        Log::Warning("GameObject::Create(" + name + "): the parent was destroyed");
        return {};
    }
    if (p && p->mDying) {
        Log::Warning("GameObject::Create(" + name + "): the parent is being destroyed");
        return {};
    }
    // A child takes its parent's scene even if another one is current; only a root depends on
    // Scene::Current(), and throws without it.
    Scene* scene = p ? p->mScene : Scene::Current();
    if (!scene)
        throw std::logic_error("GameObject::Create(" + name + ") without a current scene");
    if (scene->mTearingDown)
        return {};
    GameObject& go = scene->NewObject(std::move(name));
    if (p)
        go.mTransform.SetParent(&p->mTransform, false);
    return &go;
}

GameObject* GameObject::Parent() const
{
    Transform* p = mTransform.Parent();
    return p ? &p->GetGameObject() : nullptr;
}

bool GameObject::ActiveInHierarchy() const
{
    // One inactive ancestor is enough: in A/B/C with B inactive, C reports false although its own
    // flag is true.
    for (const GameObject* go = this; go; go = go->Parent())
        if (!go->mActive)
            return false;
    return true;
}

void GameObject::SetActive(bool active)
{
    if (mActive == active || mDying)
        return;
    // Only this object's own flag changes: it switches the tree when
    // everything above is active (one walk, not one before and one after).
    const GameObject* parent = Parent();
    // Example: with A inactive, switching its child B changes B's flag and the version, but B
    // stays inactive in the hierarchy, so RefreshTree is skipped.
    const bool switchesTree = !parent || parent->ActiveInHierarchy();
    mActive = active;
    ++mScene->mActivityVersion;
    mTransform.MarkLayoutDirty();
    if (switchesTree)
        mScene->RefreshTree(*this);
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31) {
        Log::Warning("SetLayer(" + std::to_string(layer) + ") on " + Path() + ": layers are 0..31");
        return;
    }
    mLayer = layer;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component)
{
    if (!component)
        return nullptr;
    // The parameter owns the component, so a refused one is deleted on return.
    if (mDying || !IsAlive()) {
        Log::Warning("AddComponent on " + Path() + " refused: the object is being destroyed");
        return nullptr;
    }
    Component* raw = component.get();
    // The owner must be set before Refresh, since the component reaches its object, transform and
    // scene through this pointer.
    raw->mGameObject = this;
    mComponents.push_back(std::move(component));
    ++mScene->mHierarchyVersion;
    mTransform.MarkLayoutDirty();
    const Ref<Component> ref(raw);
    Scene::CallGuard guard(*mScene);
    mScene->Refresh(*raw);
    // Awake may have destroyed it; then the caller gets null, not a corpse.
    return ref.Get();
}

std::vector<Component*> GameObject::AllComponents() const
{
    std::vector<Component*> out;
    for (const auto& c : mComponents)
        if (!c->mDying)
            out.push_back(c.get());
    return out;
}

void GameObject::SendMessage(std::string_view name, std::any arg)
{
    Scene& scene = *mScene;
    Scene::Scope current(scene);
    Scene::CallGuard guard(scene);
    // Handlers may add or remove components, which would invalidate an iteration over mComponents.
    // The list of handles is fixed beforehand: components added by a handler miss this message,
    // and those destroyed by an earlier one resolve to null and are skipped.
    std::vector<Ref<Component>> targets;
    targets.reserve(mComponents.size());
    for (const auto& c : mComponents)
        if (!c->mDying)
            targets.emplace_back(c.get());
    // From here on `this` may be destroyed by a handler: only the handles are used.
    for (auto& r : targets)
        if (Component* c = r.Get())
            scene.Invoke(*c, "message handler", [&] { c->DispatchMessage(name, arg); });
}

Ref<GameObject> GameObject::Find(std::string_view childPath) const
{
    Transform* t = mTransform.Find(childPath);
    return t ? &t->GetGameObject() : nullptr;
}

Ref<GameObject> GameObject::FindDescendant(std::string_view name) const
{
    // Each child's subtree is finished before the next child is compared. With children A and X,
    // where A also has a child X, the result is A/X, not the direct child.
    for (Transform* child : mTransform.Children()) {
        GameObject& go = child->GetGameObject();
        if (go.Name() == name)
            return &go;
        if (Ref<GameObject> found = go.FindDescendant(name))
            return found;
    }
    return nullptr;
}

std::string GameObject::Path() const
{
    const GameObject* p = Parent();
    return p ? p->Path() + "/" + Name() : Name();
}

bool SendMessage(const Ref<GameObject>& target, std::string_view name, std::any arg)
{
    GameObject* go = target.Get();
    if (!go)
        return false;
    go->SendMessage(name, std::move(arg));
    return true;
}

void Destroy(Ref<GameObject> object)
{
    if (GameObject* go = object.Get())
        go->GetScene().QueueDestroy(*go);
}

void Destroy(Component* component)
{
    // IsAlive reads the component itself, so the pointer must still refer to valid memory; a
    // detached component is ignored because there is no scene to queue it in.
    if (component && component->IsAlive() && component->mGameObject)
        component->GetScene().QueueDestroy(*component);
}

void DestroyImmediate(Ref<GameObject> object)
{
    if (GameObject* go = object.Get())
        go->GetScene().DestroyObjectNow(*go);
}

void DestroyImmediate(Component* component)
{
    if (component && component->IsAlive() && component->mGameObject)
        component->GetScene().DestroyComponentNow(*component);
}

namespace {
uint64_t Key(const RefBase& r)
{
    // Slot 3 with generation 2 gives 0x0000000300000002. Keeping the generation in the key stops a
    // stale handle from matching a later user of the same slot.
    return (uint64_t(r.Slot()) << 32) | r.Generation();
}

class Redirect final : public RefVisitor {
public:
    // A sorted table rather than a hash map: a copied tree has a few dozen
    // objects, and a list page copies its row thousands of times.
    explicit Redirect(const std::vector<std::pair<RefBase, RefBase>>& pairs)
    {
        mMap.reserve(pairs.size());
        for (const auto& [from, to] : pairs)
            mMap.emplace_back(Key(from), to);
        std::sort(mMap.begin(), mMap.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }
    const RefBase* Find(const RefBase& from) const
    {
        const uint64_t key = Key(from);
        const auto it = std::lower_bound(
            mMap.begin(), mMap.end(), key, [](const Entry& e, uint64_t k) { return e.first < k; });
        // lower_bound yields the first key not below the wanted one, which may belong to another
        // object, so equality is checked too.
        return it == mMap.end() || it->first != key ? nullptr : &it->second;
    }

protected:
    void Visit(RefBase& ref) override
    {
        if (ref.Slot() == 0)
            return;
        // A Ref to something outside the copied tree has no entry and keeps its target, so the
        // copy shares it with the original.
        if (const RefBase* to = Find(ref))
            Retarget(ref, to->Slot(), to->Generation());
    }

private:
    using Entry = std::pair<uint64_t, RefBase>;
    std::vector<Entry> mMap;
};

} // namespace

// Copies src and its descendants recursively, parents before children. Both output lists grow
// across the whole recursion: map pairs every object and component with its copy, and copies holds
// the components whose Refs still need redirecting.
GameObject& Scene::CopyTree(GameObject& src, GameObject* parentCopy, std::vector<Component*>& copies,
    std::vector<std::pair<RefBase, RefBase>>& map)
{
    GameObject& dst = NewObject(src.Name());
    map.emplace_back(RefBase(&src), RefBase(&dst));
    dst.mActive = src.mActive;
    ++mActivityVersion;
    dst.mLayer = src.mLayer;
    dst.mTransform.mLocalPosition = src.mTransform.mLocalPosition;
    dst.mTransform.mLocalRotation = src.mTransform.mLocalRotation;
    dst.mTransform.mLocalScale = src.mTransform.mLocalScale;
    dst.mTransform.Touch();
    dst.mComponents.reserve(src.mComponents.size());
    // The top copy gets no parent here; CopyInstance attaches it once the walk is over.
    if (parentCopy)
        dst.mTransform.SetParent(&parentCopy->mTransform, false);
    for (const auto& c : src.mComponents) {
        if (c->mDying)
            continue;
        std::unique_ptr<Component> clone = c->Clone();
        // A type that inherits Clone() from its base would be copied as the
        // base; a Ref<Derived> redirected to it would then lie about its type.
        // Named first: clang reads a call inside typeid as a side effect.
        const Component& original = *c;
        const Component* copy = clone.get();
        if (copy && typeid(*copy) != typeid(original)) {
            Log::Error(std::string("Instantiate: ") + typeid(original).name()
                + " derives from a component without Behaviour<Self, Base>; left out of the copy");
            clone.reset();
        }
        if (!clone) {
            Log::Warning(std::string("Instantiate: a component of ") + src.Path()
                + " cannot be copied and is left out");
            continue;
        }
        Component* raw = dst.AttachComponent(std::move(clone));
        map.emplace_back(RefBase(c.get()), RefBase(raw));
        copies.push_back(raw);
    }
    // Copy the child list first: copies are new roots until reparented, and
    // the source list must not be walked while anything is appended.
    const std::vector<Transform*> children = src.mTransform.mChildren;
    for (Transform* child : children)
        if (!child->GetGameObject().mDying)
            CopyTree(child->GetGameObject(), &dst, copies, map);
    return dst;
}

Ref<GameObject> Scene::CopyInstance(
    Ref<GameObject> original, Ref<GameObject> parent, std::vector<std::pair<RefBase, RefBase>>& map)
{
    GameObject* src = original.Get();
    GameObject* dstParent = parent.Get();
    if (!src || src->mDying || (parent.Slot() != 0 && !dstParent) || (dstParent && dstParent->mDying)) {
        Log::Warning("Instantiate: the original or the parent is gone");
        return {};
    }
    Scene& scene = dstParent ? *dstParent->mScene : *src->mScene;
    if (scene.mTearingDown)
        return {};
    Scope current(scene);
    CallGuard guard(scene);
    std::vector<Component*> copies;
    // Raised while the tree is incomplete, because AttachComponent calls Refresh for each copy as
    // it is added. It must be lowered again before the RefreshTree below, which brings the
    // finished tree to life.
    ++scene.mSuspend;
    GameObject& copy = scene.CopyTree(*src, nullptr, copies, map);
    copy.SetName(src->Name() + "(Clone)");
    Redirect redirect(map);
    // Redirecting waits for the complete map, since a Ref may point to a sibling or child that is
    // copied later than its holder.
    for (Component* c : copies)
        c->VisitRefs(redirect);
    // Parenting comes last also because the parent may lie inside the original: attached earlier,
    // the copy would join the tree being walked and be copied itself.
    copy.mTransform.SetParent(dstParent ? &dstParent->mTransform : nullptr, false);
    --scene.mSuspend;
    const Ref<GameObject> result(&copy);
    scene.RefreshTree(copy);
    return result;
}

Ref<GameObject> Instantiate(Ref<GameObject> original, Ref<GameObject> parent)
{
    std::vector<std::pair<RefBase, RefBase>> map;
    return Scene::CopyInstance(std::move(original), std::move(parent), map);
}

Component* detail::InstantiateComponent(Component* component, Ref<GameObject> parent)
{
    if (!component || !component->IsAlive() || !component->mGameObject)
        return nullptr;
    // Taken before copying, as callbacks during it may destroy the component; the search below
    // then compares handles without touching the pointer.
    const RefBase from(component);
    std::vector<std::pair<RefBase, RefBase>> map;
    if (!Scene::CopyInstance(Ref<GameObject>(component->mGameObject), std::move(parent), map))
        return nullptr;
    for (const auto& [original, copy] : map)
        if (original == from)
            return dynamic_cast<Component*>(copy.Resolve());
    // Reached when the component was left out of the copy, for example because Clone() returned
    // null.
    return nullptr;
}

} // namespace kwo::platform
