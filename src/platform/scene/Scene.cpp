/*
 * Moves components through their lifecycle and the frame passes. Changes of state reach Refresh,
 * which picks Awake, OnEnable or OnDisable, queues a first Start and updates the per-pass lists;
 * the Run methods then tidy a list, copy it and call its members. Destruction goes in stages:
 * queued, carried out with callbacks while handles still resolve, then invalidated and moved to
 * the dead lists, whose memory goes once the outermost CallGuard ends. RunStarts comes before the
 * FixedUpdate and Update passes, and a pass skips whatever has not started.
 */
#include "platform/scene/Scene.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <unordered_map>

namespace kwo::platform {

namespace {
// The scene of the innermost Scope, and the one current outside every scope.
Scene* gScoped = nullptr;
Scene* gResident = nullptr;
// The scenes alive, so that a scope ending after its previous scene was
// destroyed goes back to none instead; the serial saves the look-up while
// nothing went.
std::vector<const Scene*> gLive;
uint64_t gDestroyed = 0;

// Compares addresses only and never reads through the pointer, so it can be asked about a scene
// that no longer exists.
bool IsLive(const Scene* scene)
{
    return std::find(gLive.begin(), gLive.end(), scene) != gLive.end();
}

// "A/B/C" gives "A" and "B/C"; "A" and "A/" both give "A" and an empty rest. The parts are views
// into the caller's text.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path)
{
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}
} // namespace

void Scene::ReportFailure(Component& c, const char* what, std::exception_ptr error)
{
    std::string line = std::string(what) + " of " + c.GetGameObject().Path() + " failed";
    // Rethrowing is how the exception's type is recovered: a std::exception adds its message, and
    // anything else leaves the line as it is.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        line += std::string(": ") + e.what();
    } catch (...) {
    }
    Log::Error(line);
}

Scene::Scene()
    : mInput(std::make_unique<InputState>())
{
    gLive.push_back(this);
    if (!gResident)
        gResident = this;
}

Scene::~Scene()
{
    // Runs while the scene is still listed in gLive, because OnDestroy callbacks open Scopes on
    // it. Only afterwards does the scene leave the list and the serial move on, which tells open
    // Scopes to check their previous scene.
    DestroyAll();
    std::erase(gLive, this);
    ++gDestroyed;
    if (gResident == this)
        gResident = nullptr;
    if (gScoped == this)
        gScoped = nullptr;
}

void Scene::DestroyAll()
{
    {
        Scope current(*this);
        CallGuard guard(*this);
        mTearingDown = true;
        // Reads mRoots afresh each turn, since callbacks may add or remove roots. Taking the last
        // one keeps the search in DetachFromParent short.
        while (!mRoots.empty())
            DestroyObjectNow(mRoots.back()->GetGameObject());
        // Destroy calls queued by the callbacks above have nothing left to act on, and neither do
        // waiting Starts.
        mPendingDestroy.clear();
        mPendingStart.clear();
    }
    ReleaseGraveyard();
}

Scene* Scene::Current()
{
    return gScoped ? gScoped : gResident;
}

void Scene::MakeResident()
{
    // Leaves gScoped alone: inside a Scope, Current() goes on answering the scoped scene.
    gResident = this;
    if (mContext)
        mContext->MakeResident();
}

Scene::Scope::Scope(Scene& scene)
    : mPrevious(gScoped)
    , mDestroyedBefore(gDestroyed)
{
    gScoped = &scene;
    if (scene.mContext)
        mContext.emplace(*scene.mContext);
}
Scene::Scope::~Scope()
{
    // Reset by hand so that the app context is put back before the scene is; left to member
    // destruction, it would happen after this body.
    mContext.reset();
    // With the serial unchanged no scene has died, so the previous one needs no look-up. A null
    // previous scene makes Current() fall back to the resident one.
    if (mPrevious && gDestroyed != mDestroyedBefore && !IsLive(mPrevious))
        mPrevious = nullptr;
    gScoped = mPrevious;
}

Scene::LoadScope::LoadScope(Scene& scene)
    : mScene(scene)
    , mCurrent(scene)
{
    ++mScene.mSuspend;
}

Scene::LoadScope::~LoadScope()
{
    // Only the outermost scope goes on: with two nested, the inner one takes the count from 2 to 1
    // and returns, the outer one reaches 0 and refreshes. mCurrent, a member, outlives this body,
    // so the scene is still current for that.
    if (--mScene.mSuspend > 0)
        return;
    CallGuard guard(mScene);
    // Handles rather than pointers, as one component's Awake may destroy another further down the
    // list. Components already in the right state pass through Refresh unchanged.
    std::vector<Ref<Component>> all;
    mScene.CollectAll(all);
    for (auto& r : all)
        if (Component* c = r.Get())
            mScene.Refresh(*c);
}

GameObject& Scene::NewObject(std::string name)
{
    std::unique_ptr<GameObject> go(new GameObject(*this, std::move(name)));
    // The object's position in mObjects, kept exact because DestroyObjectNow uses it to take the
    // object out without a search.
    go->mSceneIndex = mObjects.size();
    ++mHierarchyVersion;
    GameObject& ref = *go;
    mObjects.push_back(std::move(go));
    AttachRoot(ref.mTransform);
    return ref;
}

void Scene::AttachRoot(Transform& t)
{
    t.mParent = nullptr;
    mRoots.push_back(&t);
}

void Scene::DetachFromParent(Transform& t)
{
    ++mHierarchyVersion;
    // Must be chosen while mParent still stands: a null parent means the transform is listed among
    // the roots.
    auto& list = t.mParent ? t.mParent->mChildren : mRoots;
    // From the back: a list torn down last row first (or a fresh copy that
    // leaves the roots) costs nothing to take out, so clearing a long list
    // stays linear.
    const auto it = std::find(list.rbegin(), list.rend(), &t);
    // A reverse iterator's base() is one element further on, so stepping once more first yields
    // the found element itself. For the last of three, base() is index 3 and next(it).base() is
    // index 2.
    if (it != list.rend())
        list.erase(std::next(it).base());
    if (t.mParent)
        t.mParent->MarkLayoutDirtyFromChild();
    t.mParent = nullptr;
}

void Scene::Refresh(Component& c)
{
    // While a LoadScope is open nothing happens here; its end refreshes the whole scene and
    // catches up.
    if (mSuspend > 0 || c.mDying || !c.mGameObject || c.mGameObject->mDying)
        return;
    GameObject& go = *c.mGameObject;
    const Ref<Component> self(&c);
    bool active = ActiveForRefresh(go);
    // Awake asks only for an active object, not for an enabled component. The flag is set before
    // the call, so a Refresh from inside Awake cannot run it again.
    if (!c.mAwoken && active) {
        c.mAwoken = true;
        Invoke(c, "Awake", [&] { c.Awake(); });
        // The handle is tested first: if Awake destroyed the component and Invoke held the
        // outermost guard, the memory behind c and go is already freed.
        if (!self || c.mDying || go.mDying)
            return;
        // Awake may have switched this object or one above it.
        active = ActiveForRefresh(go);
    }
    const bool want = c.mAwoken && c.mEnabled && active;
    if (want && !c.mEnableCalled) {
        c.mEnableCalled = true;
        // Switching off and on again before the first Start can queue a component twice; RunStarts
        // skips the second entry because mStarted is set by then.
        if (!c.mStarted)
            mPendingStart.push_back(self);
        UpdatePassLists(c);
        Invoke(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!want && c.mEnableCalled) {
        c.mEnableCalled = false;
        UpdatePassLists(c);
        Invoke(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

bool Scene::ActiveForRefresh(const GameObject& go)
{
    // Removing an object moves the hierarchy version on, so pointers to destroyed objects are
    // dropped here before they are compared.
    if (mActivePathHierarchy != mHierarchyVersion || mActivePathActivity != mActivityVersion) {
        mActivePath.clear();
        mActivePathHierarchy = mHierarchyVersion;
        mActivePathActivity = mActivityVersion;
    }
    const GameObject* parent = go.Parent();
    // Backs up to the object itself or its parent. With the path A, B, C and a next object D under
    // A, C and B are popped and D's answer is A's combined with its own flag. A root pops
    // everything and takes the full ActiveInHierarchy walk.
    while (!mActivePath.empty() && mActivePath.back().first != &go && mActivePath.back().first != parent)
        mActivePath.pop_back();
    if (!mActivePath.empty() && mActivePath.back().first == &go)
        return mActivePath.back().second;
    const bool active
        = mActivePath.empty() ? go.ActiveInHierarchy() : mActivePath.back().second && go.mActive;
    mActivePath.emplace_back(&go, active);
    return active;
}

void Scene::RefreshTree(GameObject& root)
{
    if (mSuspend > 0)
        return;
    CallGuard guard(*this);
    std::vector<Ref<Component>> comps;
    CollectComponents(root, comps);
    for (size_t i = 0; i < comps.size(); ++i) {
        // What Refresh reads of a component a few places ahead: it and its
        // object, anywhere in the heap in a list of thousands of rows.
        if (i + 8 < comps.size())
            if (const Component* ahead = comps[i + 8].Get()) {
                // Only a hint to the processor; the result is the same without it.
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead->mGameObject);
            }
        if (Component* c = comps[i].Get())
            Refresh(*c);
    }
}

// Depth first, with an object's own components before those of its children. ActiveForRefresh
// relies on this parent-first order for its short path.
void Scene::CollectComponents(GameObject& root, std::vector<Ref<Component>>& out) const
{
    for (const auto& c : root.mComponents)
        if (!c->mDying)
            out.emplace_back(c.get());
    const auto& children = root.mTransform.mChildren;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject::PrefetchChildren(children, i);
        CollectComponents(children[i]->GetGameObject(), out);
    }
}

void Scene::CollectAll(std::vector<Ref<Component>>& out) const
{
    out.reserve(mObjects.size() * 2);
    for (Transform* root : mRoots)
        CollectComponents(root->GetGameObject(), out);
}

void Scene::RunStarts()
{
    CallGuard guard(*this);
    // Start may enable further components; a few rounds let them start in
    // the same frame without looping forever on a component that keeps
    // re-enabling others.
    for (int round = 0; round < 8 && !mPendingStart.empty(); ++round) {
        std::vector<Ref<Component>> list;
        // Swapped out so that components enabled by a Start gather in the emptied queue for the
        // next round. What is left after eight rounds waits for the next call.
        list.swap(mPendingStart);
        for (auto& r : list) {
            Component* c = r.Get();
            // A component disabled before its Start leaves the queue here; Refresh queues it again
            // when it is next enabled, as mStarted is still false.
            if (!c || c->mStarted || !c->mEnableCalled || c->mDying)
                continue;
            c->mStarted = true;
            Invoke(*c, "Start", [&] { c->Start(); });
        }
    }
}

namespace {
int PassIndex(uint8_t pass)
{
    switch (pass) {
    case kPassFixedUpdate:
        return 0;
    case kPassUpdate:
        return 1;
    case kPassLateUpdate:
        return 2;
    case kPassRenderObject:
        return 3;
    default:
        return 4;
    }
}

// A resting bit takes a component out of that one pass while it stays enabled and in its other
// passes.
bool TakesPart(const Component& c, uint8_t pass, bool enabled, bool dying, uint8_t resting)
{
    return enabled && !dying && (c.FramePasses() & pass) && !(resting & pass);
}

// Where a component stands in the tree's walk order: the index of each
// step from the root down, each one up, then 0 and the component's index on
// its object. The 0 puts an object's own components before its children's
// whatever their number: a third component on a page must not be compared
// with the page's second child.
void TreePlace(const GameObject& go, size_t component, std::vector<uint32_t>& out)
{
    out.clear();
    for (const Transform* t = &go.GetTransform(); t; t = t->Parent())
        out.push_back(static_cast<uint32_t>(t->GetSiblingIndex()) + 1u);
    // Steps were gathered upwards, so they are turned round. The third component on the second
    // child of the first root gets {1, 2, 0, 2}, which sorts after the root's own fourth component
    // at {1, 0, 3}.
    std::reverse(out.begin(), out.end());
    out.push_back(0u);
    out.push_back(static_cast<uint32_t>(component));
}
} // namespace

const std::vector<Ref<Component>>& Scene::PassMembers(uint8_t pass)
{
    // The result refers to the list itself, which grows as components qualify; RunPhase takes a
    // copy before it runs callbacks.
    TidyPass(pass);
    return mPassLists[PassIndex(pass)];
}

void Scene::UpdatePassLists(Component& c)
{
    for (uint8_t pass : {kPassFixedUpdate, kPassUpdate, kPassLateUpdate, kPassRenderObject, kPassListed}) {
        const int i = PassIndex(pass);
        const bool wanted = TakesPart(c, pass, c.mEnableCalled, c.mDying, c.mRestingPasses);
        // The listed bit stays set until TidyPass drops the entry, so a component switched off and
        // on in between is not added twice. A new entry goes at the end, out of tree order, hence
        // the stale mark.
        if (wanted && !(c.mListedPasses & pass)) {
            mPassLists[i].emplace_back(&c);
            c.mListedPasses |= pass;
            mPassListStale[i] = true;
        } else if (!wanted && (c.mListedPasses & pass)) {
            mPassListStale[i] = true;
        }
    }
}

void Scene::MarkPassOrderChanged()
{
    for (bool& stale : mPassListStale)
        stale = true;
}

void Scene::TidyPass(uint8_t pass)
{
    const int index = PassIndex(pass);
    if (!mPassListStale[index])
        return;
    std::vector<Ref<Component>>& list = mPassLists[index];
    // Drop who no longer takes part, then put the rest in tree order.
    std::erase_if(list, [&](const Ref<Component>& r) {
        Component* c = r.Get();
        if (!c)
            return true;
        if (TakesPart(*c, pass, c->mEnableCalled, c->mDying, c->mRestingPasses))
            return false;
        // Clearing the bit lets UpdatePassLists add the component again later.
        c->mListedPasses &= static_cast<uint8_t>(~pass);
        return true;
    });
    struct Entry {
        std::vector<uint32_t> place;
        Ref<Component> component;
    };
    std::vector<Entry> entries;
    entries.reserve(list.size());
    for (const Ref<Component>& r : list) {
        Component* c = r.Get();
        Entry e{{}, r};
        const auto& comps = c->mGameObject->mComponents;
        // The component's place on its object. It hides the list index of the same name, which is
        // used again after the loop.
        size_t index = 0;
        while (index < comps.size() && comps[index].get() != c)
            ++index;
        TreePlace(*c->mGameObject, index, e.place);
        entries.push_back(std::move(e));
    }
    // Places compare element by element from the root down. They are worked out once per entry,
    // not on each comparison.
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.place < b.place; });
    for (size_t k = 0; k < entries.size(); ++k)
        list[k] = entries[k].component;
    mPassListStale[index] = false;
}

template <class F> void Scene::RunPhase(uint8_t pass, const char* what, F&& call)
{
    {
        CallGuard guard(*this);
        TidyPass(pass);
        const std::vector<Ref<Component>>& list = mPassLists[PassIndex(pass)];
        // A copy: callbacks may add members (they join the next walk).
        const std::vector<Ref<Component>> comps = list;
        for (auto& r : comps) {
            Component* c = r.Get();
            // Checked at the moment of the call, since an earlier callback in this walk may have
            // destroyed, disabled or rested the component.
            if (!c || !c->mEnableCalled || !c->mStarted || c->mDying || (c->mRestingPasses & pass))
                continue;
            Invoke(*c, what, [&] { call(*c); });
        }
    }
    FlushDestroyed();
}

void Scene::RunFixedUpdate()
{
    Scope current(*this);
    RunStarts();
    RunPhase(kPassFixedUpdate, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate()
{
    Scope current(*this);
    // Components enabled during FixedUpdate get their Start here, ahead of their first Update.
    RunStarts();
    RunPhase(kPassUpdate, "Update", [](Component& c) { c.Update(); });
}

void Scene::RunLateUpdate()
{
    Scope current(*this);
    // No RunStarts here: a component first enabled during Update is skipped in LateUpdate until a
    // later RunStarts has started it.
    RunPhase(kPassLateUpdate, "LateUpdate", [](Component& c) { c.LateUpdate(); });
}

void Scene::RunRenderObject()
{
    Scope current(*this);
    RunPhase(kPassRenderObject, "OnRenderObject", [](Component& c) { c.OnRenderObject(); });
}

void Scene::SendApplicationPause(bool paused)
{
    Scope current(*this);
    {
        CallGuard guard(*this);
        std::vector<Ref<Component>> comps;
        CollectAll(comps);
        // Goes to every enabled component whatever its passes, including those whose Start has not
        // run yet.
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c || !c->mEnableCalled || c->mDying)
                continue;
            Invoke(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
    FlushDestroyed();
}

void Scene::QueueDestroy(Object& o)
{
    // The flag keeps an object from being queued twice; FindImpl also reads it to pass over
    // objects waiting to go.
    if (o.mDestroyPending)
        return;
    o.mDestroyPending = true;
    mPendingDestroy.emplace_back(&o);
}

void Scene::FlushDestroyed()
{
    {
        CallGuard guard(*this);
        // Callbacks may queue more, which the next round takes. After sixteen rounds the remainder
        // stays queued for the next flush.
        for (int round = 0; round < 16 && !mPendingDestroy.empty(); ++round) {
            std::vector<RefBase> list;
            list.swap(mPendingDestroy);
            for (auto& r : list) {
                Object* o = r.Resolve();
                // Already gone through an earlier entry, for example a child queued after its
                // parent.
                if (!o)
                    continue;
                o->mDestroyPending = false;
                if (auto* go = dynamic_cast<GameObject*>(o))
                    DestroyObjectNow(*go);
                else if (auto* c = dynamic_cast<Component*>(o))
                    DestroyComponentNow(*c);
            }
        }
    }
}

namespace {
void CollectTree(GameObject& go, std::vector<GameObject*>& out)
{
    out.push_back(&go);
    for (Transform* child : go.GetTransform().Children())
        CollectTree(child->GetGameObject(), out);
}
} // namespace

void Scene::DestroyObjectNow(GameObject& root)
{
    if (root.mDying || !root.IsAlive())
        return;
    CallGuard guard(*this);
    // Marking the whole tree first makes every nested Destroy/DestroyImmediate
    // of it a no-op and stops callbacks from adding children or components,
    // so the tree stays fixed while its callbacks run.
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* go : tree)
        go->mDying = true;
    std::vector<Component*> comps;
    for (GameObject* go : tree)
        for (auto& c : go->mComponents)
            comps.push_back(c.get());
    // Every OnDisable in the tree comes before the first OnDestroy, and all handles still resolve
    // during both. A component that was never awoken gets neither.
    for (Component* c : comps) {
        if (c->mDying || !c->mEnableCalled)
            continue;
        c->mEnableCalled = false;
        UpdatePassLists(*c);
        Invoke(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    for (Component* c : comps) {
        if (c->mDying || !c->mAwoken)
            continue;
        c->mDying = true;
        Invoke(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    // Only the root is unlinked, and only after the callbacks, so they still see the tree in its
    // place.
    DetachFromParent(root.mTransform);
    for (GameObject* go : tree) {
        for (auto& c : go->mComponents)
            c->Invalidate();
        go->Invalidate();
        const size_t index = go->mSceneIndex;
        std::unique_ptr<GameObject> owned = std::move(mObjects[index]);
        // The last object fills the gap: with five objects and index 1, object 4 moves to slot 1
        // and its stored index becomes 1. The test avoids moving the last object onto itself.
        // mObjects is therefore not in tree order.
        if (index + 1 != mObjects.size()) {
            mObjects[index] = std::move(mObjects.back());
            mObjects[index]->mSceneIndex = index;
        }
        mObjects.pop_back();
        mDeadObjects.push_back(std::move(owned));
    }
}

void Scene::DestroyComponentNow(Component& c)
{
    // When the whole object is dying, DestroyObjectNow deals with its components.
    if (c.mDying || !c.IsAlive() || !c.mGameObject || c.mGameObject->mDying)
        return;
    CallGuard guard(*this);
    c.mDying = true;
    UpdatePassLists(c);
    if (c.mEnableCalled) {
        c.mEnableCalled = false;
        Invoke(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.mAwoken)
        Invoke(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.Invalidate();
    ++mHierarchyVersion;
    c.mGameObject->mTransform.MarkLayoutDirty();
    // Looked up only after the callbacks, which may have changed the list. The component moves to
    // the dead list, as code further up the stack may still be using it.
    auto& list = c.mGameObject->mComponents;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            mDeadComponents.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

void Scene::ReleaseGraveyard()
{
    if (mDeadObjects.empty() && mDeadComponents.empty())
        return;
    // The C++ destructors run with this scene's app current, so what they
    // let go of (a singleton's registration, a record's key-change entry)
    // is let go of in the right app, whoever's code destroyed them.
    Scope current(*this);
    // Destructors may destroy more; the guard keeps nested releases out.
    ++mCallDepth;
    // Each batch is swapped into locals before it is freed, because destructors may add to the
    // dead lists; the loop ends once a batch adds nothing.
    while (!mDeadObjects.empty() || !mDeadComponents.empty()) {
        std::vector<std::unique_ptr<GameObject>> objects;
        std::vector<std::unique_ptr<Component>> comps;
        objects.swap(mDeadObjects);
        comps.swap(mDeadComponents);
        comps.clear();
        objects.clear();
    }
    --mCallDepth;
}

void Scene::Clear()
{
    Scope current(*this);
    CallGuard guard(*this);
    // Collected first because destroying a root changes mRoots. Roots that callbacks create
    // meanwhile are not in this list and stay.
    std::vector<Ref<GameObject>> roots;
    for (Transform* t : mRoots)
        if (!t->GetGameObject().DontDestroyOnLoad())
            roots.emplace_back(&t->GetGameObject());
    for (auto& r : roots)
        if (GameObject* go = r.Get())
            DestroyObjectNow(*go);
}

Ref<GameObject> Scene::Find(std::string_view path) const
{
    return FindImpl(path, false);
}
Ref<GameObject> Scene::FindActive(std::string_view path) const
{
    return FindImpl(path, true);
}

Ref<GameObject> Scene::FindImpl(std::string_view path, bool activeOnly) const
{
    const bool rootsOnly = !path.empty() && path.front() == '/';
    if (rootsOnly)
        path.remove_prefix(1);
    // Both "" and "/" end here with no result.
    if (path.empty())
        return {};
    const auto [first, rest] = SplitFirst(path);
    // Tries one object as the first name of the path. A null answer sends the search on to the
    // next object of that name, so with activeOnly an inactive match does not hide an active one
    // elsewhere.
    auto tryAt = [&, rest = rest](GameObject& go) -> GameObject* {
        if (go.IsBeingDestroyed() || go.mDestroyPending)
            return nullptr;
        GameObject* hit = &go;
        if (!rest.empty()) {
            Transform* t = go.GetTransform().Find(rest);
            hit = t ? &t->GetGameObject() : nullptr;
        }
        return hit && (!activeOnly || hit->ActiveInHierarchy()) ? hit : nullptr;
    };
    for (Transform* root : mRoots)
        if (root->GetGameObject().Name() == first)
            if (GameObject* hit = tryAt(root->GetGameObject()))
                return hit;
    if (rootsOnly)
        return {};
    std::vector<GameObject*> all;
    for (Transform* root : mRoots)
        CollectTree(root->GetGameObject(), all);
    // Roots were tried above, so only objects with a parent are considered, in tree order.
    for (GameObject* go : all)
        if (go->Name() == first && go->GetTransform().Parent())
            if (GameObject* hit = tryAt(*go))
                return hit;
    return {};
}

} // namespace kwo::platform
