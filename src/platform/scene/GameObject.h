// A node of the scene: a name, an active flag, a layer, a Transform and a
// list of components. Objects live in a Scene, which owns them; everything
// else holds Ref<GameObject>.
//
//   Ref<GameObject> row = GameObject::Create("Row", content);
//   auto* label = row->AddComponent<Label>();
//   row->SendMessage(msg::OnButton, button);
//   Destroy(row);                      // at the end of the current phase
//
// Messages reach every component of the object, also on inactive objects
// (a fresh copy of an inactive template gets "OnPageSwitchAwake").
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kwo::platform {

namespace detail {
Component* InstantiateComponent(Component* component, Ref<GameObject> parent);
}
Ref<GameObject> Instantiate(Ref<GameObject> original, Ref<GameObject> parent);

class GameObject final : public Object {
public:
    // Made in the parent's scene, or in Scene::Current() for a root. Under a
    // parent that is being destroyed the result is none.
    static Ref<GameObject> Create(std::string name, Ref<GameObject> parent = {});
    ~GameObject() override;

    const std::string& Name() const override { return *mName; }
    void SetName(std::string name) override;

    Transform& GetTransform() { return mTransform; }
    const Transform& GetTransform() const { return mTransform; }
    Scene& GetScene() const { return *mScene; }
    GameObject* Parent() const;

    bool ActiveSelf() const { return mActive; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return mLayer; }
    // Layers are 0..31; other values are refused with a log line.
    void SetLayer(int layer);

    bool DontDestroyOnLoad() const { return mDontDestroyOnLoad; }
    void SetDontDestroyOnLoad(bool keep) { mDontDestroyOnLoad = keep; }

    // True from the moment destruction began (OnDisable/OnDestroy running).
    bool IsBeingDestroyed() const { return mDying; }

    template <class T, class... Args> T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Behaviour<T>");
        return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Takes a ready-made component (Instantiate, factories). Null when this
    // object is being destroyed.
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const
    {
        for (const auto& c : mComponents)
            if (!c->mDying)
                if (T* t = c->template As<T>())
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        ForEachComponent<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // f(T&) for each live component that is a T, in order, without making
    // a list. f must not add or remove components of this object.
    template <class T, class F> void ForEachComponent(F&& f) const
    {
        for (const auto& c : mComponents)
            if (!c->mDying)
                if (T* t = c->template As<T>())
                    f(*t);
    }
    // This object first, then descendants depth-first in child order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& go) {
            go.ForEachComponent<T>([&](T& t) { out.push_back(&t); });
            return true;
        });
        return out;
    }
    // This object first, then the parents up to the root.
    template <class T> T* GetComponentInParent() const
    {
        for (const GameObject* go = this; go; go = go->Parent())
            if (T* t = go->GetComponent<T>())
                return t;
        return nullptr;
    }
    std::vector<Component*> AllComponents() const;

    // Delivers the message to each component that has a handler of that name,
    // in component order. A handler may destroy this object or its siblings.
    void SendMessage(std::string_view name, std::any arg = {});

    // Descendant by relative path "A/B/C", inactive ones included.
    Ref<GameObject> Find(std::string_view childPath) const;
    // First descendant with that name, depth first in child order, inactive
    // ones included; none for this object itself.
    Ref<GameObject> FindDescendant(std::string_view name) const;
    // "Root/Child/This", for log lines and test messages.
    std::string Path() const;

private:
    friend class Scene;
    friend class Transform;
    friend Ref<GameObject> Instantiate(Ref<GameObject>, Ref<GameObject>);
    friend Component* detail::InstantiateComponent(Component*, Ref<GameObject>);
    GameObject(Scene& scene, std::string name);

    // f returns false to stop the walk.
    template <class F> bool VisitTree(bool includeInactive, F&& f) const
    {
        if (!includeInactive && !ActiveInHierarchy())
            return true;
        if (!f(*this))
            return false;
        const auto& children = mTransform.Children();
        for (size_t i = 0; i < children.size(); ++i) {
            PrefetchChildren(children, i);
            if (!children[i]->GetGameObject().VisitTree(includeInactive, f))
                return false;
        }
        return true;
    }

public:
    // For walks over long child lists (a list of thousands of rows, each
    // object and its components anywhere in the heap): asks for what the
    // walk reads of the children a few places ahead of child i, in steps
    // (the objects, then their component lists, then the components), so
    // the fetches from memory overlap instead of following one another.
    static void PrefetchChildren(const std::vector<Transform*>& children, size_t i)
    {
        constexpr size_t kObjects = 16, kLists = 12, kComponents = 8, kGrandchildren = 4;
        const size_t n = children.size();
        if (n < 16)
            return;
        if (i + kObjects < n)
            PrefetchObject(children[i + kObjects]);
        if (i + kLists < n) {
            const GameObject& go = children[i + kLists]->GetGameObject();
            __builtin_prefetch(go.mComponents.data());
            __builtin_prefetch(go.mTransform.Children().data());
        }
        if (i + kComponents < n) {
            const GameObject& go = children[i + kComponents]->GetGameObject();
            for (const auto& c : go.mComponents)
                PrefetchLines(c.get(), 2);
            for (Transform* grandchild : go.mTransform.Children())
                PrefetchObject(grandchild);
        }
        if (i + kGrandchildren < n)
            for (Transform* grandchild : children[i + kGrandchildren]->Children()) {
                const GameObject& go = grandchild->GetGameObject();
                __builtin_prefetch(go.mComponents.data());
                for (const auto& c : go.mComponents)
                    PrefetchLines(c.get(), 2);
            }
    }

private:
    static void PrefetchLines(const void* at, int lines)
    {
        for (int line = 0; line < lines; ++line)
            __builtin_prefetch(static_cast<const char*>(at) + 64 * line);
    }
    // The object a transform belongs to (the transform lies inside it).
    static void PrefetchObject(const Transform* t)
    {
        PrefetchLines(reinterpret_cast<const char*>(t) - 64, 4);
    }

    // Interned: the thousands of rows of a list share one copy of their name.
    const std::string* mName;
    Scene* mScene;
    Transform mTransform;
    std::vector<std::unique_ptr<Component>> mComponents;
    size_t mSceneIndex = 0;
    int mLayer = 0;
    bool mActive = true;
    bool mDontDestroyOnLoad = false;
    bool mDying = false;
};

// SendMessage through a handle: nothing happens when the target is gone.
// Returns whether the object was there.
bool SendMessage(const Ref<GameObject>& target, std::string_view name, std::any arg = {});

// Destruction at the end of the running frame phase (or of the next one when
// called between frames). Safe to call from any callback or message handler.
void Destroy(Ref<GameObject> object);
void Destroy(Component* component);
// Destruction now: OnDisable/OnDestroy run, every handle reads as none at
// once; the memory is kept until the outermost running callback returns, so
// calling it from inside a callback of the destroyed object is safe.
void DestroyImmediate(Ref<GameObject> object);
void DestroyImmediate(Component* component);

// Copies the whole tree of `original` under `parent` (a root when none),
// keeping local transform values; the copy's root is named "<name>(Clone)".
// Every component is copied through Clone() (its declared scene fields, see
// SceneFields.h), and Ref fields that
// pointed inside the original tree are redirected to the copies before the
// copies get Awake/OnEnable. A copy of an inactive object stays inactive.
Ref<GameObject> Instantiate(Ref<GameObject> original, Ref<GameObject> parent = {});
// The same for the object of a component; returns the copy's counterpart.
template <class T> T* Instantiate(T* component, Ref<GameObject> parent = {});

template <class T> T* Instantiate(T* component, Ref<GameObject> parent)
{
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(detail::InstantiateComponent(component, std::move(parent)));
}

} // namespace kwo::platform
