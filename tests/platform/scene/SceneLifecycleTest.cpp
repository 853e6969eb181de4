/*
 * Pins down when lifecycle callbacks run and in what order, by comparing the recorders' journal
 * with the exact lines expected. The tests switch objects and components on and off, move them
 * between parents and step whole frames, often clearing the journal so that a comparison covers a
 * single step. Awake and OnEnable come as soon as a component is active, while Start waits for the
 * next frame. Later tests cover load scopes, pause messages, a throwing callback and two scenes
 * side by side.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

namespace kwo::platform::test {
namespace {

using Lines = std::vector<std::string>;

TEST(SceneLifecycle, ActiveObjectRunsAwakeEnableAtAddAndStartBeforeFirstUpdate)
{
    Journal j;
    Scene scene;
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>(j, "a");
    // Both ran inside AddComponent, before any frame was stepped.
    EXPECT_EQ(j.lines, (Lines{"a.Awake", "a.OnEnable"}));
    j.Clear();
    StepFrame(scene);
    StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    j.Clear();
    DestroyImmediate(go);
    EXPECT_EQ(j.lines, (Lines{"a.OnDisable", "a.OnDestroy"}));
}

TEST(SceneLifecycle, InactiveObjectWaitsForActivationAndGetsNoFrameCallbacks)
{
    Journal j;
    Scene scene;
    auto parent = GameObject::Create("P");
    // Off before the child gets its component, so Awake has had no chance to run. The child's own
    // switch stays on; the parent alone holds it back.
    parent->SetActive(false);
    auto child = GameObject::Create("C", parent);
    child->AddComponent<Recorder>(j, "c");
    StepFrame(scene);
    EXPECT_TRUE(j.lines.empty());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"c.Awake", "c.OnEnable"}));
    j.Clear();
    // Goes off again before a frame has passed, so Start is still due, and the frame stepped next
    // must not deliver it.
    parent->SetActive(false);
    StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"c.OnDisable"}));
    j.Clear();
    // Awake runs once in a component's life; Start waited for the next Update.
    parent->SetActive(true);
    StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST(SceneLifecycle, DisabledComponentIsAwokenButNotEnabled)
{
    Journal j;
    Scene scene;
    auto go = GameObject::Create("A");
    // The object is off while the component is added and disabled; on an active one AddComponent
    // would run OnEnable before SetEnabled(false) could take effect.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(j, "a");
    r->SetEnabled(false);
    go->SetActive(true);
    StepFrame(scene);
    // Awake follows the object's activation whatever the component's own switch says; OnEnable,
    // Start and the updates need both.
    EXPECT_EQ(j.lines, (Lines{"a.Awake"}));
    EXPECT_FALSE(r->IsActiveAndEnabled());
    r->SetEnabled(true);
    StepFrame(scene);
    EXPECT_EQ(j.lines, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST(SceneLifecycle, ReparentingUnderInactiveParentDisables)
{
    Journal j;
    Scene scene;
    auto hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>(j, "a");
    j.Clear();
    // Moving below an inactive parent counts as deactivation, and moving back to the top level as
    // activation. Awake is not repeated.
    go->GetTransform().SetParent(&hidden->GetTransform());
    EXPECT_EQ(j.lines, (Lines{"a.OnDisable"}));
    go->GetTransform().SetParent(nullptr);
    EXPECT_EQ(j.lines, (Lines{"a.OnDisable", "a.OnEnable"}));
}

TEST(SceneLifecycle, LoadScopeHoldsBackAwakeUntilFieldsAreWired)
{
    Journal j;
    Scene scene;
    Ref<GameObject> seen;
    {
        // Waking is held back while load lives, so a hook set after AddComponent is still in time.
        // Without the scope, Awake would run inside AddComponent and find onAwake empty.
        Scene::LoadScope load(scene);
        auto go = GameObject::Create("A");
        auto* r = go->AddComponent<Recorder>(j, "a");
        auto target = GameObject::Create("Target");
        // load was declared first and so ends last, when the local target handle is already gone.
        // The hook therefore holds its own copy of target and writes to seen, which lives outside
        // the block.
        r->onAwake = [&seen, target](Recorder&) { seen = target; };
        EXPECT_TRUE(j.lines.empty());
    }
    EXPECT_EQ(j.lines, (Lines{"a.Awake", "a.OnEnable"}));
    EXPECT_TRUE(seen);
}

TEST(SceneLifecycle, PauseReachesOnlyActiveComponents)
{
    Journal j;
    Scene scene;
    GameObject::Create("A")->AddComponent<Recorder>(j, "a");
    auto off = GameObject::Create("B");
    off->AddComponent<Recorder>(j, "b");
    // Awake has already run by now; having once been active is not enough to hear of a pause.
    off->SetActive(false);
    j.Clear();
    scene.SendApplicationPause(true);
    scene.SendApplicationPause(false);
    EXPECT_EQ(j.lines, (Lines{"a.Pause", "a.Resume"}));
}

TEST(SceneLifecycle, ThrowingCallbackIsLoggedAndTheFrameGoesOn)
{
    Journal j;
    Scene scene;
    auto* a = GameObject::Create("A")->AddComponent<Recorder>(j, "a");
    GameObject::Create("B")->AddComponent<Recorder>(j, "b");
    a->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    std::vector<std::string> logged;
    // The sink refers to the local logged, so it is replaced before the test ends.
    Log::SetSink([&](LogLevel, std::string_view l) { logged.emplace_back(l); });
    StepFrame(scene);
    Log::SetSink({});
    // b was created after a, so its Update shows that the walk went on past the exception.
    EXPECT_NE(std::find(j.lines.begin(), j.lines.end(), "b.Update"), j.lines.end());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("boom"), std::string::npos);
}

TEST(SceneLifecycle, TwoScenesKeepTheirOwnObjects)
{
    Journal j;
    Scene phoneA;
    Scene phoneB;
    Ref<GameObject> inB;
    {
        // With two scenes alive, the scope decides which of them Create puts the object in.
        Scene::Scope s(phoneB);
        inB = GameObject::Create("Shared");
    }
    {
        Scene::Scope s(phoneA);
        GameObject::Create("Shared");
    }
    EXPECT_EQ(&inB->GetScene(), &phoneB);
    EXPECT_EQ(phoneB.Find("Shared"), inB);
    // Same name in both scenes, so a search that strayed into the other one would show here.
    EXPECT_NE(phoneA.Find("Shared"), inB);
    // A copy lands in its parent's scene, and moving across scenes is refused.
    auto parentA = Ref<GameObject>(phoneA.Find("Shared"));
    auto copy = Instantiate(inB, parentA);
    EXPECT_EQ(&copy->GetScene(), &phoneA);
    EXPECT_FALSE(inB->GetTransform().SetParent(&parentA->GetTransform()));

    // Code of phone A wakes an object of phone B: what B's Awake makes is B's.
    Ref<GameObject> madeInAwake;
    Ref<GameObject> sleeper;
    {
        Scene::Scope s(phoneB);
        sleeper = GameObject::Create("Sleeper");
        sleeper->SetActive(false);
        sleeper->AddComponent<Recorder>(j, "s")->onAwake
            = [&](Recorder&) { madeInAwake = GameObject::Create("Made"); };
    }
    // Phone A's scene is current when the sleeper wakes. Unless the sleeper's own scene is made
    // current around its Awake, Made would land in phone A.
    Scene::Scope s(phoneA);
    sleeper->SetActive(true);
    ASSERT_TRUE(madeInAwake);
    EXPECT_EQ(&madeInAwake->GetScene(), &phoneB);
}

} // namespace
} // namespace kwo::platform::test
