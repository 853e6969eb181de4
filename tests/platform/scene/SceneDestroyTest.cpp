/*
 * Checks what becomes of objects, components and handles when something is destroyed, either on
 * the spot with DestroyImmediate or queued with Destroy. Recorders note their callbacks in a
 * journal whose lines the tests compare or count. Several cases destroy from inside a callback, so
 * the walk that made the call loses the element it is on or one still to come. The last test ends
 * a whole scene and compares the number of live objects before and after.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

namespace kwo::platform::test {
namespace {

using Lines = std::vector<std::string>;

TEST(SceneDestroy, DeferredDestroyKeepsObjectUntilPhaseEndThenEveryHandleIsNone)
{
    Journal j;
    Scene scene;
    auto parent = GameObject::Create("Row");
    auto child = GameObject::Create("Label", parent);
    Ref<Recorder> comp = child->AddComponent<Recorder>(j, "c");
    // Only the parent is queued; the child and the child's component have to go with it.
    Destroy(parent);
    EXPECT_TRUE(parent);
    EXPECT_FALSE(scene.Find("Row")) << "a row queued for destruction is no longer found";
    scene.FlushDestroyed();
    for (const RefBase* r : std::initializer_list<const RefBase*>{&parent, &child, &comp})
        EXPECT_TRUE(r->IsNone());
    EXPECT_FALSE(comp);
    EXPECT_EQ(comp.Get(), nullptr);
    // A new object may take the freed slot; old handles must not see it.
    auto fresh = GameObject::Create("Fresh");
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_TRUE(fresh);
}

TEST(SceneDestroy, DestroyedComponentLeavesTheObject)
{
    Journal j;
    Scene scene;
    auto go = GameObject::Create("A");
    Ref<Recorder> r = go->AddComponent<Recorder>(j, "a");
    Destroy(r.Get());
    // Queued is not yet gone: the component stays attached and can still be found.
    EXPECT_EQ(go->GetComponent<Recorder>(), r.Get());
    // In this frame the queued component still gets Start and Update but no LateUpdate, so the
    // queue is already emptied at the end of the update phase, before StepFrame reaches
    // FlushDestroyed.
    StepFrame(scene);
    EXPECT_FALSE(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    // Queued between frames, it goes at the end of the next phase.
    EXPECT_EQ(j.lines, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable", "a.OnDestroy"}));
}

// Each row destroys something from inside a callback; the walk must carry on
// without touching freed memory (run under ASan) and the victim must get no
// further callbacks.
struct CallbackCase {
    const char* name;
    bool immediate;
    // Seen from a, whose Update does the destroying. LaterSibling is b, whose turn in the same
    // walk is still to come.
    enum Victim { Self, OwnObject, OwnParent, LaterSibling } victim;
};

class DestroyFromUpdate : public ::testing::TestWithParam<CallbackCase> { };

TEST_P(DestroyFromUpdate, IsSafeAndStopsCallbacks)
{
    const CallbackCase& c = GetParam();
    Journal j;
    Scene scene;
    auto root = GameObject::Create("Root");
    auto a = GameObject::Create("A", root);
    auto b = GameObject::Create("B", root);
    Recorder* ra = a->AddComponent<Recorder>(j, "a");
    b->AddComponent<Recorder>(j, "b");
    // Gets Start and the first updates out of the way; with the journal cleared, the counts below
    // cover just the two frames that follow.
    StepFrame(scene);
    j.Clear();
    // When the victim is the sibling, a survives and this hook runs again in the second frame with
    // b already gone. That call must do nothing, as b.OnDestroy is expected once.
    ra->onUpdate = [&](Recorder& self) {
        Ref<GameObject> target;
        switch (c.victim) {
        case CallbackCase::Self:
            c.immediate ? DestroyImmediate(&self) : Destroy(&self);
            self.onUpdate = nullptr; // still safe to touch: memory is kept until the walk ends
            return;
        case CallbackCase::OwnObject:
            target = a;
            break;
        case CallbackCase::OwnParent:
            target = root;
            break;
        case CallbackCase::LaterSibling:
            target = b;
            break;
        }
        c.immediate ? DestroyImmediate(target) : Destroy(target);
    };
    // Two frames, so a survivor shows two updates and a victim shows that nothing follows its
    // destruction.
    StepFrame(scene);
    StepFrame(scene);
    // b hangs under root, so it dies with the parent as well as when it is picked itself.
    const bool bDies = c.victim == CallbackCase::OwnParent || c.victim == CallbackCase::LaterSibling;
    const auto count = [&](const std::string& s) { return std::count(j.lines.begin(), j.lines.end(), s); };
    EXPECT_EQ(count("a.OnDestroy"), c.victim == CallbackCase::LaterSibling ? 0 : 1);
    EXPECT_EQ(count("b.OnDestroy"), bDies ? 1 : 0);
    // a.Update is noted before the hook destroys anything, so it counts once even when a dies on
    // the spot.
    EXPECT_EQ(count("a.Update"), c.victim == CallbackCase::LaterSibling ? 2 : 1);
    // An immediate destroy of a later sibling stops its Update this frame;
    // a deferred one lets the phase finish first.
    const int bUpdates = !bDies ? 2 : (c.immediate ? 0 : 1);
    EXPECT_EQ(count("b.Update"), bUpdates);
}

// Crosses the four victims with both ways of destroying; the lambda puts the row's name into the
// test's name.
INSTANTIATE_TEST_SUITE_P(Cases, DestroyFromUpdate,
    ::testing::Values(CallbackCase{"SelfNow", true, CallbackCase::Self},
        CallbackCase{"SelfLater", false, CallbackCase::Self},
        CallbackCase{"ObjectNow", true, CallbackCase::OwnObject},
        CallbackCase{"ObjectLater", false, CallbackCase::OwnObject},
        CallbackCase{"ParentNow", true, CallbackCase::OwnParent},
        CallbackCase{"ParentLater", false, CallbackCase::OwnParent},
        CallbackCase{"SiblingNow", true, CallbackCase::LaterSibling},
        CallbackCase{"SiblingLater", false, CallbackCase::LaterSibling}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneDestroy, DestroyImmediateInsideOnDestroyOfAnotherObject)
{
    Journal j;
    Scene scene;
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto child = GameObject::Create("Child", a);
    Recorder* ra = a->AddComponent<Recorder>(j, "a");
    child->AddComponent<Recorder>(j, "child");
    b->AddComponent<Recorder>(j, "b");
    ra->onDestroy = [&](Recorder&) {
        DestroyImmediate(b); // another tree: destroyed on the spot
        DestroyImmediate(child); // part of the dying tree: already on its way
        DestroyImmediate(a); // itself: a no-op
        EXPECT_FALSE(GameObject::Create("Late", a)) << "no children under a dying object";
    };
    j.Clear();
    DestroyImmediate(a);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(child);
    const auto count = [&](const std::string& s) { return std::count(j.lines.begin(), j.lines.end(), s); };
    // Exactly one each: the nested calls for child and a must not start a second round on a tree
    // that the outer call is already destroying.
    EXPECT_EQ(count("a.OnDestroy"), 1);
    EXPECT_EQ(count("b.OnDestroy"), 1);
    EXPECT_EQ(count("child.OnDestroy"), 1);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST(SceneDestroy, DestroyInsideADeactivationWalk)
{
    Journal j;
    Scene scene;
    auto page = GameObject::Create("Page");
    auto a = GameObject::Create("A", page);
    auto b = GameObject::Create("B", page);
    // b comes after a in the walk that SetActive(false) starts, so it is destroyed while still
    // waiting for its turn.
    a->AddComponent<Recorder>(j, "a")->onDisable = [&](Recorder&) { DestroyImmediate(b); };
    b->AddComponent<Recorder>(j, "b");
    j.Clear();
    page->SetActive(false);
    EXPECT_EQ(j.lines, (Lines{"a.OnDisable", "b.OnDisable", "b.OnDestroy"}))
        << "b is disabled once, by its destruction";
    EXPECT_FALSE(b);
    j.Clear();
    // Only a is left to enable, which also shows that the page still works after the disturbed
    // walk.
    page->SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"a.OnEnable"}));
}

TEST(SceneDestroy, ComponentAddedDuringUpdateStartsNextFrame)
{
    Journal j;
    Scene scene;
    auto go = GameObject::Create("A");
    Recorder* r = go->AddComponent<Recorder>(j, "a");
    StepFrame(scene);
    // Adds a component to the very object whose Update is running. The hook clears itself, so the
    // second frame adds no other.
    r->onUpdate = [&](Recorder& self) {
        self.GetGameObject().AddComponent<Recorder>(j, "n");
        self.onUpdate = nullptr;
    };
    j.Clear();
    StepFrame(scene);
    StepFrame(scene);
    // n wakes and is enabled inside a's Update but gets nothing more in that frame, not even
    // LateUpdate. In the next one its Start comes ahead of a.Update, although a was there first.
    EXPECT_EQ(j.lines,
        (Lines{"a.Update", "n.Awake", "n.OnEnable", "a.LateUpdate", "n.Start", "a.Update", "n.Update",
            "a.LateUpdate", "n.LateUpdate"}));
}

TEST(SceneDestroy, SceneTeardownDestroysEverythingAndLeavesNoLiveHandles)
{
    // Taken before anything is created here, so objects alive from elsewhere do not disturb the
    // comparison.
    const size_t before = ObjectDB::LiveCount();
    Journal j;
    // Lives outside the inner block so that it can be asked about its object after the scene has
    // ended.
    Ref<GameObject> kept;
    {
        Scene scene;
        kept = GameObject::Create("Kept");
        kept->SetDontDestroyOnLoad(true);
        GameObject::Create("Child", kept)->AddComponent<Recorder>(j, "c");
        scene.Clear();
        EXPECT_TRUE(kept) << "Clear keeps objects marked DontDestroyOnLoad";
    }
    EXPECT_FALSE(kept);
    EXPECT_EQ(ObjectDB::LiveCount(), before);
    EXPECT_EQ(j.lines.back(), "c.OnDestroy");
}

} // namespace
} // namespace kwo::platform::test
