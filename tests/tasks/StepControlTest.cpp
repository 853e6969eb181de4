#include "TaskTestSupport.h"

#include "tasks/CorStepController.h"

namespace kwo::test {
namespace {

CorRunner StepsCoR(TracePtr trace)
{
    for (int i = 1;; ++i) {
        trace->Add("s" + std::to_string(i));
        co_yield nullptr;
    }
}

TEST_F(TaskTest, StepControlPositionsTheTaskByStepNumber)
{
    CorStepController ctrl([t = mTrace] { return CoroutineBody([t] { return StepsCoR(t); }); });
    struct Case {
        int stepNr;
        int offset;
        const char* steps; // what the task ran for this call
        bool active;
    };
    const Case cases[] = {
        {1, 0, "s1", true},
        {3, 0, "s2 s3", true}, // forward: ticks twice
        {5, 0, "s4 s5", true},
        {5, 0, "", true}, // same step: nothing
        {2, 0, "s1 s2", true}, // backward: restart, then one tick
        {0, 0, "", false}, // stops the task
        {3, 0, "s1 s2 s3", true}, // forward from a stopped task restarts it first
        {2, 2, "s4", true}, // the offset is added
        {-5, 0, "", false},
        {1, 0, "s1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stepNr << "+" << c.offset);
        mTrace->events.clear();
        ctrl.SetStep(c.stepNr, c.offset);
        EXPECT_EQ(mTrace->Joined(), c.steps);
        EXPECT_EQ(ctrl.AniCorp()->IsActive(), c.active);
        EXPECT_EQ(ctrl.CurStepNr(), std::max(0, c.stepNr + c.offset));
    }
    ctrl.Dispose();
}

TEST_F(TaskTest, StepControlWithoutABodyDoesNothing)
{
    CorStepController ctrl([] { return CoroutineBody(); });
    ctrl.SetStep(3, 0);
    EXPECT_FALSE(ctrl.AniCorp());
    EXPECT_EQ(ctrl.CurStepNr(), 0);
}

} // namespace
} // namespace kwo::test
