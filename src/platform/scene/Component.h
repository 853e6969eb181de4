// A piece of behaviour attached to a GameObject. The scene calls the
// lifecycle moments in this order: Awake when added to an object that is
// active in the hierarchy (else on its first activation), OnEnable when both
// the component and its object are active, Start before its first Update or
// FixedUpdate, then Update/LateUpdate/FixedUpdate/OnRenderObject every frame
// while active and enabled, and OnDisable then OnDestroy at the end.
// OnApplicationPause(bool) reaches every active and enabled component.
//
// Do not derive from Component directly: derive from Behaviour<Foo> (see
// Behaviour.h), which supplies Clone() and the message table.
#pragma once

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

#include <any>
#include <memory>
#include <string_view>

namespace kwo::platform {

void Destroy(Component* component);
void DestroyImmediate(Component* component);
namespace detail {
Component* InstantiateComponent(Component* component, Ref<GameObject> parent);
}

class Component : public Object {
public:
    GameObject& GetGameObject() const { return *mGameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    virtual void Awake() { }
    virtual void Start() { }
    virtual void OnEnable() { }
    virtual void OnDisable() { }
    virtual void Update() { }
    virtual void LateUpdate() { }
    virtual void FixedUpdate() { }
    virtual void OnRenderObject() { }
    virtual void OnDestroy() { }
    virtual void OnApplicationPause(bool /*paused*/) { }

    // A copy of this component (state and Ref fields as they are); null when
    // the type cannot be copied. Instantiate redirects the Refs afterwards.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Lists every Ref field: `v(mLabel); v(mRows);`. Derived types call
    // their base's VisitRefs too.
    virtual void VisitRefs(RefVisitor& /*v*/) { }
    // Runs the handler of that name; false when the type has none.
    virtual bool DispatchMessage(std::string_view /*name*/, const std::any& /*arg*/) { return false; }

protected:
    Component() = default;
    // A copy starts detached and unstarted; only the enabled flag carries over.
    Component(const Component& other)
        : Object(other)
        , mEnabled(other.mEnabled)
    {
    }

private:
    friend class Scene;
    friend class GameObject;
    friend void Destroy(Component*);
    friend void DestroyImmediate(Component*);
    friend Component* detail::InstantiateComponent(Component*, Ref<GameObject>);

    GameObject* mGameObject = nullptr;
    bool mEnabled = true;
    bool mAwoken = false;
    bool mEnableCalled = false; // OnEnable ran and OnDisable has not since
    bool mStarted = false;
    bool mDying = false;
};

} // namespace kwo::platform
