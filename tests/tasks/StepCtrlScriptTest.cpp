/*
 * Drives a stepped task through a scene component and checks that it follows the component's step
 * number from frame to frame. The body records one event per step, so the trace shows how far the
 * task was moved. Frame runs the scene phases in order: update, late update, then the removal of
 * destroyed objects.
 */
#include "TaskTestSupport.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tasks/ACorStepCtrlScript.h"

namespace kwo::test {
namespace {

CorRunner SceneStepsCoR(TracePtr trace)
{
    for (int i = 1;; ++i) {
        trace->Add("s" + std::to_string(i));
        co_yield nullptr;
    }
}

class StepsScript : public platform::Behaviour<StepsScript, ACorStepCtrlScript> {
public:
    TracePtr mTrace;
    KWO_SCENE_FIELDS(StepsScript, ACorStepCtrlScript, mTrace)

protected:
    CoroutineBody ControlledCoR() override
    {
        return CoroutineBody([t = mTrace] { return SceneStepsCoR(t); });
    }
};

void Frame(platform::Scene& scene)
{
    scene.RunUpdate();
    scene.RunLateUpdate();
    scene.FlushDestroyed();
}

TEST_F(TaskTest, StepScriptFollowsStepNrEachLateFrameAndDisposesAtDestruction)
{
    platform::Scene scene;
    platform::Scene::Scope scope(scene);
    auto go = platform::GameObject::Create("Steps");
    auto* steps = go->AddComponent<StepsScript>();
    steps->mTrace = mTrace;
    steps->StepNr = 2;
    Frame(scene); // start positions it, the late frame finds it there already
    EXPECT_EQ(mTrace->Joined(), "s1 s2");
    steps->StepNr = 4;
    Frame(scene);
    EXPECT_EQ(mTrace->Joined(), "s1 s2 s3 s4");
    steps->SetStepNr(1, 2); // the offset argument does not change the field
    EXPECT_EQ(steps->StepNrOffset, 0);
    EXPECT_EQ(steps->CurStepNr(), 3);

    // The copy takes over the StepNr of 1 stored by SetStepNr, but must get a scheduler of its own
    // so that its task is independent of the original's.
    auto copyObject = platform::Instantiate(go);
    auto* copy = copyObject->GetComponent<StepsScript>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Cors(), steps->Cors());
    EXPECT_EQ(copy->StepNr, 1);

    // The task handle is taken first because `steps` must not be used after its object is
    // destroyed.
    CorpPtr task = steps->AniCorp();
    platform::DestroyImmediate(go);
    EXPECT_FALSE(task->IsActive());
    EXPECT_EQ(task->CoroutineSchedulerId(), 0u);
}

} // namespace
} // namespace kwo::test
