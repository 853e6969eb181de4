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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kwo::platform {

void Destroy(Component* component);
void DestroyImmediate(Component* component);
namespace detail {
Component* InstantiateComponent(Component* component, Ref<GameObject> parent);
}

namespace detail {
// One component class's learned answers to "where in me is my base X":
// per asked type, the offset from the Component part, or none. Each answer
// comes from one dynamic_cast; later lookups by type are a short scan of
// pointers instead of a cast per component.
struct CastTable {
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    std::vector<std::pair<const void*, std::ptrdiff_t>> entries;
};
template <class T> inline constexpr char kTypeTag = 0;
} // namespace detail

// The per-frame moments a component can take part in, as bits.
enum FramePass : uint8_t {
    kPassFixedUpdate = 1,
    kPassUpdate = 2,
    kPassLateUpdate = 4,
    kPassRenderObject = 8,
    // Not a call: components of the types that are looked up every frame
    // (cameras, mesh renderers, modal overlays) are kept listed in tree
    // order, so a frame finds them without a walk of every object.
    kPassListed = 16,
};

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

    // A copy of this component (its scene fields as they are); null when
    // the type cannot be copied. Instantiate redirects the Refs afterwards.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Hands every Ref field to v; Behaviour<T> derives it from the fields
    // the type declares (KWO_SCENE_FIELDS), so no type writes its own.
    virtual void VisitRefs(RefVisitor& /*v*/) { }
    // Runs the handler of that name; false when the type has none.
    virtual bool DispatchMessage(std::string_view /*name*/, const std::any& /*arg*/) { return false; }
    // The frame passes (FramePass bits) whose handler the type overrides;
    // the scene calls a component only in those, so a scene of ten thousand
    // passive rows costs nothing per frame.
    virtual uint8_t FramePasses() const { return 0; }

    // This component as a T (its class or any base or interface), or null.
    template <class T> T* As()
    {
        if constexpr (std::is_base_of_v<T, Component>)
            return this;
        else {
            detail::CastTable* table = Casts();
            if (!table)
                return dynamic_cast<T*>(this);
            const void* tag = &detail::kTypeTag<T>;
            char* self = reinterpret_cast<char*>(this);
            for (const auto& [key, offset] : table->entries)
                if (key == tag)
                    return offset == detail::CastTable::kNone ? nullptr : reinterpret_cast<T*>(self + offset);
            T* cast = dynamic_cast<T*>(this);
            table->entries.emplace_back(
                tag, cast ? reinterpret_cast<char*>(cast) - self : detail::CastTable::kNone);
            return cast;
        }
    }

    // Tells the layout pass that this component's object must be laid out
    // again (a size, text or layout setting changed).
    void MarkLayoutDirty();

protected:
    // The class's table for As(); Behaviour supplies one per class.
    virtual detail::CastTable* Casts() const { return nullptr; }

    Component() = default;
    // What a copy made by Behaviour<T>::Clone takes over besides the
    // declared fields: the name, the enabled flag and the passes the
    // original rested from (as the copy constructor below does).
    void CopyComponentState(const Component& other)
    {
        SetName(other.Name());
        mEnabled = other.mEnabled;
        mRestingPasses = other.mRestingPasses;
    }
    // A copy starts detached and unstarted; the enabled flag and the passes
    // the original rested from carry over.
    Component(const Component& other)
        : Object(other)
        , mEnabled(other.mEnabled)
        , mRestingPasses(other.mRestingPasses)
    {
    }
    // A component with nothing to do in a pass for now (a graphic that is
    // not fading) rests from it, and wakes when it has work again; resting
    // is undone by nothing else.
    void SetPassResting(uint8_t passes, bool resting);

private:
    friend class Scene;
    friend class GameObject;
    friend void Destroy(Component*);
    friend void DestroyImmediate(Component*);
    friend Component* detail::InstantiateComponent(Component*, Ref<GameObject>);

    GameObject* mGameObject = nullptr;
    bool mEnabled = true;
    uint8_t mRestingPasses = 0;
    // Passes whose list of the scene holds this component (maybe stale).
    uint8_t mListedPasses = 0;
    bool mAwoken = false;
    bool mEnableCalled = false; // OnEnable ran and OnDisable has not since
    bool mStarted = false;
    bool mDying = false;
};

} // namespace kwo::platform
