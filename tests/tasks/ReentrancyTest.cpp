// Tasks that stop, restart or dispose from inside their own bodies and
// callbacks: the runner being executed must survive until it has yielded,
// and no task may be stepped twice or lost. Meant to run under the sanitizers.
#include "TaskTestSupport.h"

namespace kwo::test {
namespace {

enum class Act { STOP_SELF, RESTART_SELF, DISPOSE, DROP_SCHEDULER };

struct Ctx {
    TracePtr trace = std::make_shared<Trace>();
    CoroutineScheduler* cors = nullptr;
    // Points at the test's own shared pointer to the scheduler, so the body can drop that
    // reference in the middle of a step. The raw `cors` above owns nothing and must not be used
    // after the drop.
    CorsPtr* holder = nullptr;
    int runs = 0;
};

// The first run acts (in its first step, or in its second with delayFlag);
// every run then yields once and ends.
CorRunner ActingCoR(std::shared_ptr<Ctx> ctx, Act act, bool delayFlag)
{
    // The count lives in the shared Ctx because a restart builds a new frame with fresh locals. It
    // tells the runs apart in the trace and keeps a restarted run from acting again, which would
    // recurse without end.
    const int run = ++ctx->runs;
    const std::string r = std::to_string(run);
    // Moves the act out of the step made while starting the task into one driven by Update, where
    // the scheduler is in the middle of a pass.
    if (delayFlag && run == 1)
        co_yield nullptr;
    ctx->trace->Add("a" + r);
    if (run == 1) {
        switch (act) {
        case Act::STOP_SELF:
            ctx->cors->StopCoroutine(ctx->cors->CurrentCorProp());
            break;
        case Act::RESTART_SELF:
            ctx->cors->RestartCoroutine(ctx->cors->CurrentCorProp());
            break;
        case Act::DISPOSE:
            ctx->cors->Dispose();
            break;
        case Act::DROP_SCHEDULER:
            ctx->holder->reset();
            break;
        }
    }
    // The frame's own locals must still be valid after the act.
    ctx->trace->Add("b" + r);
    co_yield nullptr;
    ctx->trace->Add("c" + r);
}

TEST_F(TaskTest, BodiesActingOnTheirOwnTaskAndScheduler)
{
    struct Case {
        Act act;
        bool delayFlag;
        const char* expected;
    };
    // A bar opens each tick. In the undelayed RESTART_SELF case run 1 records a1, the restart ends
    // it (cb:T) and steps run 2 to its yield (a2 b2), then run 1 carries on with b1. The first
    // tick gives O2 and lets run 2 finish (c2 cb:T); c1 must not appear. Dropping the scheduler
    // differs from Dispose in that the callbacks come after b1, once the step is over.
    const Case cases[] = {
        {Act::STOP_SELF, false, "a1 cb:T b1 | O2 | O3"},
        {Act::RESTART_SELF, false, "a1 cb:T a2 b2 b1 | O2 c2 cb:T | O3"},
        {Act::DISPOSE, false, "a1 cb:O cb:T b1 | |"},
        {Act::DROP_SCHEDULER, false, "a1 b1 cb:O cb:T | |"},
        {Act::STOP_SELF, true, "| O2 a1 cb:T b1 | O3"},
        {Act::RESTART_SELF, true, "| O2 a1 cb:T a2 b2 b1 | O3 c2 cb:T"},
        {Act::DISPOSE, true, "| O2 a1 cb:O cb:T b1 |"},
        {Act::DROP_SCHEDULER, true, "| O2 a1 b1 cb:O cb:T |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CorsPtr cors = CoroutineScheduler::Create();
        auto ctx = std::make_shared<Ctx>();
        ctx->cors = cors.get();
        ctx->holder = &cors;
        CorpPtr other = cors->StartCoroutine(Counting(ctx->trace, "O", 9));
        other->AddFinishedCoRCallback(TraceCallback(ctx->trace, "O"));
        ctx->trace->events.clear();

        CorpPtr corp = CoroutineScheduler::NewCoroutine(
            CoroutineBody([ctx, act = c.act, delay = c.delayFlag] { return ActingCoR(ctx, act, delay); }));
        corp->AddFinishedCoRCallback(TraceCallback(ctx->trace, "T"));
        // The temporary copy holds a second reference until the statement ends. DROP_SCHEDULER
        // resets `cors` while RestartCoroutine is still executing, and without the copy the
        // scheduler could be destroyed under its own call.
        CorsPtr(cors)->RestartCoroutine(corp);
        for (int tick = 0; tick < 2; ++tick) {
            ctx->trace->Add("|");
            if (cors)
                cors->Update(UpdateType::NORMAL);
        }
        EXPECT_EQ(ctx->trace->Joined(), c.expected);
        EXPECT_FALSE(corp->IsActive() && corp->CoroutineSchedulerId() == 0);
        if (cors)
            cors->Dispose();
    }
}

CorRunner OnceCoR(TracePtr trace, std::string name)
{
    trace->Add(name + "1");
    co_yield nullptr;
    trace->Add(name + "end");
}

TEST_F(TaskTest, FinishedCallbackRestartingItsTaskStartsANewRun)
{
    CorpPtr corp = CoroutineScheduler::NewCoroutine(CoroutineBody([t = mTrace] { return OnceCoR(t, "A"); }));
    auto restarts = std::make_shared<int>(0);
    auto token = std::make_shared<char>();
    CoroutineScheduler* cors = mCors.get();
    corp->AddFinishedCoRCallback(
        FinishedCoRCallback(token.get(), token.get(), [=, t = mTrace](const CorpPtr& c) {
            t->Add("cb");
            // The callback fires at the end of the second run too; the counter limits it to one
            // restart, or the task would restart itself at every end.
            if ((*restarts)++ == 0)
                cors->RestartCoroutine(c);
        }));
    mCors->RestartCoroutine(corp);
    Tick();
    // The new run takes its first step inside the restart call and is not stepped again in the
    // pass that ended the old one, so this single tick adds just Aend cb A1.
    EXPECT_EQ(mTrace->Joined(), "A1 Aend cb A1");
    EXPECT_TRUE(corp->IsActive());
    EXPECT_TRUE(IsListed(corp));
    Tick();
    EXPECT_EQ(mTrace->Joined(), "A1 Aend cb A1 Aend cb");
    EXPECT_FALSE(IsListed(corp));
}

TEST_F(TaskTest, FinishedCallbackDisposingTheSchedulerMidPass)
{
    CorpPtr a = mCors->StartCoroutine(CoroutineBody([t = mTrace] { return OnceCoR(t, "A"); }));
    CorpPtr b = mCors->StartCoroutine(Counting(mTrace, "B", 9));
    b->AddFinishedCoRCallback(TraceCallback(mTrace, "B"));
    auto token = std::make_shared<char>();
    CoroutineScheduler* cors = mCors.get();
    a->AddFinishedCoRCallback(FinishedCoRCallback(token.get(), token.get(), [=, t = mTrace](const CorpPtr&) {
        t->Add("cb:A");
        cors->Dispose();
    }));
    mTrace->events.clear();
    Tick();
    // B is removed by the dispose and not stepped afterwards in the same pass.
    EXPECT_EQ(mTrace->Joined(), "Aend cb:A cb:B");
    EXPECT_EQ(mCors->CorpCount(), 0u);
    EXPECT_EQ(b->CoroutineSchedulerId(), 0u);
}

// Dispose ends the first run, whose callback starts another, so stopping the task once is not
// enough: the new run (A1) must be ended as well, with its own cb. The counter keeps that second
// callback from restarting.
TEST_F(TaskTest, RestartFromCallbackDuringDisposeStillLeavesTaskDetached)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 9));
    auto token = std::make_shared<char>();
    auto restarts = std::make_shared<int>(0);
    CoroutineScheduler* cors = mCors.get();
    corp->AddFinishedCoRCallback(
        FinishedCoRCallback(token.get(), token.get(), [=, t = mTrace](const CorpPtr& c) {
            t->Add("cb");
            if ((*restarts)++ == 0)
                cors->RestartCoroutine(c);
        }));
    mCors->Dispose();
    EXPECT_EQ(mTrace->Joined(), "A1 cb A1 cb");
    EXPECT_FALSE(corp->IsActive());
    EXPECT_EQ(corp->CoroutineSchedulerId(), 0u);
    EXPECT_EQ(mCors->CorpCount(), 0u);
}

CorRunner SelfSteppingCoR(TracePtr trace, CoroutineScheduler* cors)
{
    for (int i = 1;; ++i) {
        trace->Add("s" + std::to_string(i));
        // Stepping itself from its own body must not resume the running frame.
        EXPECT_TRUE(cors->UpdateCoroutine(cors->CurrentCorProp(), UpdateType::NORMAL));
        co_yield nullptr;
    }
}

TEST_F(TaskTest, TaskSteppingItselfIsNotResumedTwice)
{
    mCors->StartCoroutine(CoroutineBody([t = mTrace, c = mCors.get()] { return SelfSteppingCoR(t, c); }));
    Tick();
    // The start gives s1 and the tick s2. The nested UpdateCoroutine call reports true yet must
    // not enter the frame, as resuming a coroutine that is not suspended is undefined behaviour.
    EXPECT_EQ(mTrace->Joined(), "s1 s2");
}

TEST_F(TaskTest, BodyBoundToADestroyedOwnerEndsWithoutResuming)
{
    struct Owner {
        TracePtr trace;
        CorRunner LoopCoR(int step)
        {
            for (int i = 0;; i += step) {
                trace->Add(std::to_string(i));
                co_yield nullptr;
            }
        }
    };
    auto owner = std::make_shared<Owner>();
    owner->trace = mTrace;
    // LoopCoR's frame reads `trace` through the Owner, so resuming it after the reset would touch
    // freed memory. The binding must neither keep the Owner alive nor step the frame once it is
    // gone: the second tick adds no 10 and ends the task.
    CorpPtr corp = mCors->StartCoroutine(CoroutineBody::Bind(owner, &Owner::LoopCoR, 5));
    Tick();
    owner.reset();
    Tick();
    EXPECT_EQ(mTrace->Joined(), "0 5");
    EXPECT_FALSE(corp->IsActive());
    // A restart after the owner is gone makes a run that ends at once.
    EXPECT_TRUE(mCors->RestartCoroutine(corp));
    EXPECT_FALSE(corp->IsActive());
}

} // namespace
} // namespace kwo::test
