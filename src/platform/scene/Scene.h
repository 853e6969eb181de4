// Owns every GameObject of one app instance and runs their lifecycle. A test
// may hold two scenes (two phones); Scene::Current() is the one being
// stepped or built, and GameObject::Create puts new roots there. Outside
// every Scope the resident scene is current: the first one made, or the one
// an Application made resident (see AppContext for the same rule on the
// app's state). A scene of an Application carries the app's context: a
// Scope of it makes that context current too.
//
// Walks over the objects (frame phases, activation, messages) work on a
// snapshot of handles, so callbacks may create, move, deactivate and destroy
// objects freely: destroyed ones are skipped, new ones join the next walk.
#pragma once

#include "platform/base/AppContext.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kwo::platform {

namespace detail {
Component* InstantiateComponent(Component* component, Ref<GameObject> parent);
}

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current();
    // Current outside every scope until another scene is made resident or
    // this one is destroyed; its app's context becomes resident with it.
    void MakeResident();
    // Makes a scene (and its app's context) current for a block (building
    // it, stepping it, reading one phone's state in a test).
    class Scope {
    public:
        explicit Scope(Scene& scene);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Scene* mPrevious;
        uint64_t mDestroyedBefore;
        std::optional<AppContext::Scope> mContext;
    };

    // Holds back Awake/OnEnable while a builder wires up objects, as when a
    // stored scene loads: at the end of the outermost scope every active
    // component is awoken and enabled, with its fields already set.
    class LoadScope {
    public:
        explicit LoadScope(Scene& scene);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        Scene& mScene;
        Scope mCurrent;
    };

    // A root or a descendant by name, inactive ones included. "A/B/C" is a
    // path: A is looked for among the roots first, then anywhere in the
    // tree, and B/C below it; "/A/B" takes A from the roots only. Objects
    // being destroyed are skipped.
    Ref<GameObject> Find(std::string_view path) const;
    // The same, but only an object that is active in the hierarchy counts.
    Ref<GameObject> FindActive(std::string_view path) const;
    // The scene's name ("Main" unless set), for code that asks which scene is active.
    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const std::vector<Transform*>& Roots() const { return mRoots; }
    size_t ObjectCount() const { return mObjects.size(); }

    // Moves on whenever an object or component is added, removed or moved
    // in the tree: what was found by a walk of the tree is still right
    // while it stands.
    uint64_t HierarchyVersion() const { return mHierarchyVersion; }

    InputState& Input() { return *mInput; }
    // The application that steps this scene, if any, and its state.
    Application* GetApplication() const { return mApplication; }
    AppContext* Context() const { return mContext; }

    // The enabled components on active objects that take part in `pass`
    // (one FramePass bit), in tree order.
    const std::vector<Ref<Component>>& PassMembers(uint8_t pass);

    // Frame passes, called by Application in this order per frame. Each ends
    // with the destruction of what Destroy() queued during it.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunRenderObject();
    void SendApplicationPause(bool paused);
    // Carries out queued Destroy() calls now.
    void FlushDestroyed();
    // Destroys every root that is not kept with SetDontDestroyOnLoad.
    void Clear();
    // Destroys everything, kept objects too; no objects can be made after
    // it. The owner calls it while the scene's surroundings (application,
    // data folder) still stand, so OnDestroy handlers can still use them.
    void DestroyAll();

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class Application;
    friend void Destroy(Ref<GameObject>);
    friend void Destroy(Component*);
    friend void DestroyImmediate(Ref<GameObject>);
    friend void DestroyImmediate(Component*);
    friend Ref<GameObject> Instantiate(Ref<GameObject>, Ref<GameObject>);

    // Keeps destroyed objects' memory alive while any callback or walk runs,
    // so code still on the stack for a destroyed object never touches freed
    // memory; the last guard out frees them.
    class CallGuard {
    public:
        explicit CallGuard(Scene& s)
            : mScene(s)
        {
            ++mScene.mCallDepth;
        }
        ~CallGuard()
        {
            if (--mScene.mCallDepth == 0)
                mScene.ReleaseGraveyard();
        }
        CallGuard(const CallGuard&) = delete;
        CallGuard& operator=(const CallGuard&) = delete;

    private:
        Scene& mScene;
    };
    // Runs one callback; an exception it throws is logged and the frame goes on.
    // The callback's own scene is current while it runs, so objects it makes
    // land next to it even when another phone's code triggered it.
    template <class F> void Invoke(Component& c, const char* what, F&& f)
    {
        Scope current(*this);
        CallGuard guard(*this);
        try {
            f();
        } catch (...) {
            ReportFailure(c, what, std::current_exception());
        }
    }
    static void ReportFailure(Component& c, const char* what, std::exception_ptr error);

    GameObject& NewObject(std::string name);
    void AttachRoot(Transform& t);
    void DetachFromParent(Transform& t);
    // Brings a component's lifecycle in line with its current state: Awake,
    // OnEnable or OnDisable as due. Idempotent.
    void Refresh(Component& c);
    // ActiveInHierarchy for the objects Refresh visits. A tree is refreshed
    // parent before child, so the answers along the current path are kept
    // and a child costs one step instead of a walk to the root; any change
    // of the tree or of an object's own active flag drops them.
    bool ActiveForRefresh(const GameObject& go);
    void RefreshTree(GameObject& root);
    void CollectComponents(GameObject& root, std::vector<Ref<Component>>& out) const;
    void CollectAll(std::vector<Ref<Component>>& out) const;
    void RunStarts();
    template <class F> void RunPhase(uint8_t pass, const char* what, F&& call);
    // Each frame pass walks only the components that take part in it, in
    // the order of the tree (objects depth first, components in order).
    // A list gains a component when it qualifies; one that stops
    // qualifying is dropped when the list is next tidied.
    void UpdatePassLists(Component& c);
    void MarkPassOrderChanged();
    void TidyPass(uint8_t pass);
    void QueueDestroy(Object& o);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void ReleaseGraveyard();
    Ref<GameObject> FindImpl(std::string_view path, bool activeOnly) const;
    GameObject& CopyTree(GameObject& src, GameObject* parentCopy, std::vector<Component*>& copies,
        std::vector<std::pair<RefBase, RefBase>>& map);
    friend Component* detail::InstantiateComponent(Component*, Ref<GameObject>);
    // Instantiate's work; map receives original -> copy for every object and component.
    static Ref<GameObject> CopyInstance(
        Ref<GameObject> original, Ref<GameObject> parent, std::vector<std::pair<RefBase, RefBase>>& map);

    std::vector<std::unique_ptr<GameObject>> mObjects;
    std::vector<Transform*> mRoots;
    std::vector<Ref<Component>> mPendingStart;
    static constexpr int kPassCount = 5;
    std::vector<Ref<Component>> mPassLists[kPassCount];
    bool mPassListStale[kPassCount] = {};
    std::vector<RefBase> mPendingDestroy;
    std::vector<std::unique_ptr<GameObject>> mDeadObjects;
    std::vector<std::unique_ptr<Component>> mDeadComponents;
    std::unique_ptr<InputState> mInput;
    std::string mName = "Main";
    Application* mApplication = nullptr;
    AppContext* mContext = nullptr;
    uint64_t mHierarchyVersion = 1;
    // Bumped whenever an object's own active flag changes.
    uint64_t mActivityVersion = 1;
    std::vector<std::pair<const GameObject*, bool>> mActivePath;
    uint64_t mActivePathHierarchy = 0;
    uint64_t mActivePathActivity = 0;
    int mCallDepth = 0;
    int mSuspend = 0;
    bool mTearingDown = false;
};

} // namespace kwo::platform
