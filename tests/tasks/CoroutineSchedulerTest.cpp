/*
 * Runs small coroutine bodies on the scheduler and compares the trace they write, so each expected
 * string checks both what ran and in which order. A body runs inside StartCoroutine up to its
 * first wait, which is why a trace often holds entries before the first tick; later steps come
 * from ticks, restarts or direct updates. Stopping ends a task and runs its finished callbacks at
 * once, while its place in the list is given up only in a later pass. Around these basics the
 * tests set parent links, pauses, masks, commands sent by id, exceptions and second schedulers,
 * and check that one task's end or failure leaves its neighbours running.
 */
#include "TaskTestSupport.h"

#include "platform/base/AppContext.h"
#include "tasks/YIBreak.h"
#include "tasks/YIGetCorps.h"
#include "tasks/YIReturn.h"
#include "tasks/YIStartCoroutine.h"
#include "tasks/YIWaitForLateUpdate.h"

#include <stdexcept>

namespace kwo::test {
namespace {

CorRunner EndsAtOnceCoR(TracePtr trace)
{
    // The co_return is what makes this function a coroutine; without a co_ keyword it would be a
    // plain function that had to build and return a CorRunner itself.
    trace->Add("ran");
    co_return;
}

// Yields an instruction whose Start answers `startResult` and whose Update
// answers true on `doneOn`; records every call.
class ProbeInstruction : public IYieldInstruction {
public:
    ProbeInstruction(TracePtr trace, bool startResult, UpdateType doneOn)
        : mTrace(std::move(trace))
        , mStartResult(startResult)
        , mDoneOn(doneOn)
    {
    }
    bool Start(UpdateType type, CoroutineScheduler& cors) override
    {
        // Logs the number of the tick type: a probe begun inside StartCoroutine gives "start0",
        // and later updates give 1 for NORMAL, 2 for LATE and 3 for FIXED.
        mTrace->Add("start" + std::to_string(static_cast<int>(type)));
        // Kept for the test to read afterwards, since the current task is set only while a step
        // runs.
        mSawCurrent = cors.CurrentCorProp() != nullptr;
        return mStartResult;
    }
    bool Update(UpdateType type, CoroutineScheduler&) override
    {
        mTrace->Add("update" + std::to_string(static_cast<int>(type)));
        // Answering false keeps the task waiting; the first tick of the chosen type releases it.
        return type == mDoneOn;
    }
    bool mSawCurrent = false;

private:
    TracePtr mTrace;
    bool mStartResult;
    UpdateType mDoneOn;
};

TEST_F(TaskTest, BodyEndingBeforeFirstYieldIsDoneWhenStartReturns)
{
    // The trace goes in as a coroutine parameter, which is copied into the coroutine's own frame.
    // A lambda that was itself the coroutine would read its captures from the lambda object, which
    // may be gone by the time the body resumes.
    CorpPtr corp = mCors->StartCoroutine(CoroutineBody([t = mTrace] { return EndsAtOnceCoR(t); }));
    ASSERT_TRUE(corp);
    EXPECT_EQ(mTrace->Joined(), "ran");
    EXPECT_FALSE(corp->IsActive());
    // Id 0 stands for a task that is attached to no scheduler.
    EXPECT_EQ(corp->CoroutineSchedulerId(), 0u);
    EXPECT_FALSE(IsListed(corp));
    EXPECT_EQ(mCors->CorpCount(), 0u);
}

// The callback is added after the start but still in time, because the body is waiting behind
// "A1". The first tick ends the body and runs the callback; the second finds nothing left to do.
TEST_F(TaskTest, FinishedCallbacksRunOnceWhenBodyEnds)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 1));
    corp->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    Tick();
    Tick();
    EXPECT_EQ(mTrace->Joined(), "A1 Aend cb:A");
}

// A yield of nothing is released by a NORMAL tick only, so four ticks of other types leave the
// trace at "A1".
TEST_F(TaskTest, EmptyYieldWaitsForNormalTick)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 2));
    for (UpdateType type :
        {UpdateType::START, UpdateType::LATE, UpdateType::FIXED, UpdateType::ONRENDEROBJECT}) {
        SCOPED_TRACE(static_cast<int>(type));
        Tick(type);
        EXPECT_EQ(mTrace->Joined(), "A1");
    }
    Tick();
    EXPECT_EQ(mTrace->Joined(), "A1 A2");
}

CorRunner TwoPassingInstructionsCoR(TracePtr trace)
{
    trace->Add("a");
    // With false as its second argument the instruction does not hold the body, so "b" and "c" are
    // written in the same step as "a".
    co_yield YIReturn(1, false);
    trace->Add("b");
    co_yield YIReturn(2, false);
    trace->Add("c");
    co_yield nullptr;
    trace->Add("d");
}

TEST_F(TaskTest, StartTrueInstructionsCostNoFrame)
{
    CorpPtr corp
        = mCors->StartCoroutine(CoroutineBody([t = mTrace] { return TwoPassingInstructionsCoR(t); }));
    EXPECT_EQ(mTrace->Joined(), "a b c");
    // Each return instruction replaces the value set before it, so 2 remains and not 1.
    EXPECT_EQ(std::any_cast<int>(corp->ReturnValue()), 2);
}

CorRunner PassingInstructionAfterWaitCoR(TracePtr trace)
{
    trace->Add("a");
    co_yield nullptr;
    // Held in a local variable so the body can still read what the instruction found after the
    // yield has come back.
    auto self = std::make_shared<YIGetCorps>();
    co_yield self;
    trace->Add(self->Corp() ? "b" : "b:no task");
    co_yield nullptr;
    trace->Add("c");
}

// A task that waited on an empty yield takes its short way through the tick;
// what it yields next must still be handled fully in that same step.
TEST_F(TaskTest, InstructionGoingOnAtOnceAfterAnEmptyWaitRunsInThatStep)
{
    CorpPtr corp
        = mCors->StartCoroutine(CoroutineBody([t = mTrace] { return PassingInstructionAfterWaitCoR(t); }));
    CorpPtr other = mCors->StartCoroutine(Counting(mTrace, "G", 2));
    // In this step the first task leaves its empty wait, yields the lookup, goes straight on to
    // "b" and waits again; only then does the list reach G. If the lookup cost a tick, "b" would
    // come after "G2".
    Tick();
    EXPECT_EQ(mTrace->Joined(), "a G1 b G2");
    EXPECT_TRUE(corp->IsActive());
    Tick();
    EXPECT_EQ(mTrace->Joined(), "a G1 b G2 c Gend");
    EXPECT_FALSE(corp->IsActive());
    // Both bodies ran out in the second tick, and a task that ends in its own step is off the list
    // when that tick returns.
    EXPECT_FALSE(IsListed(corp));
    EXPECT_FALSE(IsListed(other));
}

CorRunner ProbeCoR(TracePtr trace, std::shared_ptr<ProbeInstruction> probe)
{
    co_yield probe;
    trace->Add("after");
}

TEST_F(TaskTest, WaitingInstructionIsAskedOnEveryTickTypeAndGoesOnInThatStep)
{
    // Start answers false, so the task waits on the probe until a LATE tick. The test keeps its
    // own handle in order to read mSawCurrent.
    auto probe = std::make_shared<ProbeInstruction>(mTrace, false, UpdateType::LATE);
    mCors->StartCoroutine(CoroutineBody([t = mTrace, probe] { return ProbeCoR(t, probe); }));
    EXPECT_TRUE(probe->mSawCurrent);
    Tick(UpdateType::FIXED);
    Tick(UpdateType::NORMAL);
    // The update that answers true also resumes the body in the same step, so "after" needs no
    // further tick and the ended task is already removed.
    Tick(UpdateType::LATE);
    EXPECT_EQ(mTrace->Joined(), "start0 update3 update1 update2 after");
    EXPECT_EQ(mCors->CorpCount(), 0u);
}

TEST_F(TaskTest, StopCoroutineReportsOnlyTheFirstStop)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    corp->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    // The callbacks run inside the stop itself, before any tick.
    EXPECT_TRUE(mCors->StopCoroutine(corp));
    EXPECT_EQ(mTrace->Joined(), "A1 cb:A");
    EXPECT_FALSE(mCors->StopCoroutine(corp));
    EXPECT_FALSE(corp->IsActive());
    // Stopping only marks the task as ended; the entry stays in the list until the next pass takes
    // it out, so a list being walked does not shift under the loop.
    EXPECT_TRUE(IsListed(corp));
    Tick();
    EXPECT_FALSE(IsListed(corp));
    EXPECT_EQ(mTrace->Joined(), "A1 cb:A");
    EXPECT_FALSE(mCors->StopCoroutine(nullptr));
}

// Once STOP is set, later commands are ignored, even a RESTART command. Only RestartCoroutine puts
// the command back to NONE and makes the task run again.
TEST_F(TaskTest, StopRuleRejectsLaterCommandsUntilRestart)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    corp->SetCommand(CommandType::STOP);
    for (CommandType command : {CommandType::NONE, CommandType::PAUSE, CommandType::RESTART}) {
        corp->SetCommand(command);
        EXPECT_EQ(corp->Command(), CommandType::STOP);
    }
    EXPECT_TRUE(mCors->RestartCoroutine(corp));
    EXPECT_EQ(corp->Command(), CommandType::NONE);
    EXPECT_TRUE(corp->IsActive());
}

TEST_F(TaskTest, QuitCommandRunsLikeNone)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 3));
    corp->SetCommand(CommandType::QUIT);
    Tick();
    Tick();
    // One entry comes from the start and one from each tick, as for an undisturbed task. It is
    // still active because the body's end would come only with one more step.
    EXPECT_EQ(mTrace->Joined(), "A1 A2 A3");
    EXPECT_TRUE(corp->IsActive());
}

// A body that starts a child (and the child a grandchild) that all wait forever.
// `nodes` is owned by the test: a body holding the handles of its own tasks
// would keep them alive in a cycle.
CorRunner TreeCoR(TracePtr trace, std::string name, int depth, std::vector<CorpPtr>* nodes)
{
    // Each level adds a "c" to the name and takes one from the depth: "P" with depth 2 starts "Pc"
    // with depth 1, which starts "Pcc" with depth 0.
    if (depth > 0) {
        // The false argument lets the parent go on in the same step once the child has reached its
        // first wait, so the whole tree stands when the outermost start returns.
        auto start = std::make_shared<YIStartCoroutine>(
            CoroutineBody([=] { return TreeCoR(trace, name + "c", depth - 1, nodes); }), false);
        co_yield start;
        // Runs after the child has already recorded its own child, so the handles are stored from
        // the deepest level upwards.
        nodes->push_back(start->Corp());
    }
    // Without an end condition, only a stop from outside, from a parent or from disposing can
    // finish these tasks.
    for (int i = 0;; ++i) {
        trace->Add(name + std::to_string(i));
        co_yield nullptr;
    }
}

TEST_F(TaskTest, StoppingParentStopsSubtreeWithChildCallbacksFirst)
{
    std::vector<CorpPtr> storage;
    // The lambda below captures by value, so it must be given a pointer; capturing the vector
    // itself would fill a copy.
    std::vector<CorpPtr>* nodes = &storage;
    CorpPtr root
        = mCors->StartCoroutine(CoroutineBody([=, t = mTrace] { return TreeCoR(t, "P", 2, nodes); }));
    ASSERT_EQ(nodes->size(), 2u); // grandchild's handle recorded first, then the child's
    CorpPtr child = (*nodes)[1];
    CorpPtr grandchild = (*nodes)[0];
    ASSERT_EQ(child->GetParentCorp(), root);
    ASSERT_EQ(grandchild->GetParentCorp(), child);
    root->AddFinishedCoRCallback(TraceCallback(mTrace, "P"));
    child->AddFinishedCoRCallback(TraceCallback(mTrace, "Pc"));
    grandchild->AddFinishedCoRCallback(TraceCallback(mTrace, "Pcc"));
    // Drops the "Pcc0 Pc0 P0" written while the tree was built, so that only callbacks remain to
    // compare.
    mTrace->events.clear();

    EXPECT_TRUE(mCors->StopCoroutine(root));
    EXPECT_EQ(mTrace->Joined(), "cb:Pcc cb:Pc cb:P");
    for (const CorpPtr& corp : {root, child, grandchild})
        EXPECT_FALSE(corp->IsActive());
    Tick();
    // One pass clears the whole stopped subtree, and the links between parent and child are then
    // cut in both directions.
    EXPECT_EQ(mCors->CorpCount(), 0u);
    EXPECT_EQ(mTrace->Joined(), "cb:Pcc cb:Pc cb:P");
    EXPECT_FALSE(child->GetParentCorp());
    EXPECT_TRUE(root->GetChildCorpList().empty());
}

// A finished callback that throws must not keep the rest of the stop from
// happening: the other descendants still stop and every other callback (a
// name release, say) still runs; only then does the exception go on.
FinishedCoRCallback ThrowingCallback(const TracePtr& trace, std::string name)
{
    // The token's address is the second half of the callback's identity, which keeps two callbacks
    // on the same trace from counting as equal. The lambda holds the token, so the address cannot
    // be reused while the callback exists.
    auto token = std::make_shared<char>(0);
    return FinishedCoRCallback(trace.get(), token.get(), [trace, name, token](const CorpPtr&) {
        trace->Add("cb:" + name);
        throw std::runtime_error("callback " + name);
    });
}

TEST_F(TaskTest, ThrowingFinishedCallbackDoesNotCutTheStopShort)
{
    // The exceptions here are intended, so their log lines are dropped.
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
    struct Case {
        bool fromOutside; // StopCoroutine by the owner, else the root's body ends in its step
        const char* expected;
    };
    const Case cases[] = {
        {true, "cb:Pcc cb:Pc cb:P cb:P2"},
        {false, "cb:Pcc cb:Pc cb:P cb:P2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromOutside);
        auto trace = std::make_shared<Trace>();
        std::vector<CorpPtr> storage;
        std::vector<CorpPtr>* nodes = &storage;
        // The outer lambda is an ordinary function that calls a second lambda without captures.
        // Only the inner one is a coroutine, so all it needs lives in its frame as parameters.
        CorpPtr root = mCors->StartCoroutine(CoroutineBody([=]() -> CorRunner {
            return [](TracePtr t, std::vector<CorpPtr>* n) -> CorRunner {
                auto start = std::make_shared<YIStartCoroutine>(
                    CoroutineBody([=] { return TreeCoR(t, "Pc", 1, n); }), false);
                co_yield start;
                n->push_back(start->Corp());
                // One wait keeps the root alive while the callbacks are added; the next tick then
                // lets its body run out while both descendants are still waiting.
                co_yield nullptr;
            }(trace, nodes);
        }));
        ASSERT_EQ(nodes->size(), 2u);
        CorpPtr child = (*nodes)[1];
        CorpPtr grandchild = (*nodes)[0];
        // The first and the third of the four callbacks throw, so the expected trace proves that
        // the ones after each throw still ran.
        grandchild->AddFinishedCoRCallback(ThrowingCallback(trace, "Pcc"));
        child->AddFinishedCoRCallback(TraceCallback(trace, "Pc"));
        root->AddFinishedCoRCallback(ThrowingCallback(trace, "P"));
        root->AddFinishedCoRCallback(TraceCallback(trace, "P2"));
        trace->events.clear();

        if (c.fromOutside) {
            // A stop called from outside hands the exception to the caller, but only after all
            // four trace entries were written.
            EXPECT_THROW(mCors->StopCoroutine(root), std::runtime_error);
        } else {
            // When the root ends in its own step, the exception is stored in the task and does not
            // leave the tick. The later one, "callback P", does not replace it.
            Tick();
            // The first exception is the one the task keeps.
            EXPECT_EQ(root->CorExceptionMessage(), "callback Pcc");
        }
        EXPECT_EQ(trace->Joined(), c.expected);
        for (const CorpPtr& corp : {root, child, grandchild})
            EXPECT_FALSE(corp->IsActive());
        // Empties the list, so the next case starts without leftovers.
        Tick();
        EXPECT_EQ(mCors->CorpCount(), 0u);
    }
}

TEST_F(TaskTest, PauseMarkingPassesDownOneGenerationPerStep)
{
    std::vector<CorpPtr> storage;
    std::vector<CorpPtr>* nodes = &storage;
    CorpPtr root
        = mCors->StartCoroutine(CoroutineBody([=, t = mTrace] { return TreeCoR(t, "P", 2, nodes); }));
    CorpPtr child = (*nodes)[1];
    CorpPtr grandchild = (*nodes)[0];
    const std::vector<CorpPtr> list = mCors->GetCorpsList();
    // A parent is listed before its body runs and starts the child, which is why parents come
    // first here although the deepest body logs first.
    ASSERT_EQ(list, (std::vector<CorpPtr>{root, child, grandchild}));
    mTrace->events.clear();

    ASSERT_TRUE(CoroutineScheduler::PauseCoroutine(root, true));
    Tick();
    // Each comes later in the list than its parent, so all are held in the same pass.
    EXPECT_TRUE(root->IsPaused());
    EXPECT_TRUE(child->IsParentPaused());
    EXPECT_TRUE(child->IsPaused());
    EXPECT_TRUE(grandchild->IsParentPaused());
    EXPECT_TRUE(grandchild->IsPaused());
    EXPECT_EQ(mTrace->Joined(), "");

    // Resuming travels the same way: each parent clears its child's mark before the pass gets
    // there, so all three step in this one tick, in list order.
    ASSERT_TRUE(CoroutineScheduler::PauseCoroutine(root, false));
    Tick();
    EXPECT_FALSE(root->IsPaused());
    EXPECT_FALSE(child->IsPaused());
    EXPECT_FALSE(grandchild->IsPaused());
    EXPECT_EQ(mTrace->Joined(), "P1 Pc1 Pcc1");
}

TEST_F(TaskTest, ChildEarlierInListThanItsParentFollowsOnePassLater)
{
    CorpPtr child = mCors->StartCoroutine(Counting(mTrace, "C", 9));
    CorpPtr parent = mCors->StartCoroutine(Counting(mTrace, "P", 9));
    // The child was started first to put it ahead of its parent in the list, so the link has to be
    // set by hand on both sides.
    child->SetParentCorp(parent);
    parent->GetChildCorpList().push_back(child);
    mTrace->events.clear();

    ASSERT_TRUE(CoroutineScheduler::PauseCoroutine(parent, true));
    // The child is visited before the parent has marked it, so it still steps to "C2". The parent
    // is then held and marks the child, which takes effect only in the next pass.
    Tick();
    EXPECT_TRUE(child->IsParentPaused());
    EXPECT_FALSE(child->IsPaused());
    Tick();
    EXPECT_TRUE(child->IsPaused());
    EXPECT_EQ(mTrace->Joined(), "C2");

    ASSERT_TRUE(CoroutineScheduler::PauseCoroutine(parent, false));
    // The same lag on resuming: the child is visited while still marked and stays held, then the
    // parent steps to "P2" and clears the mark. Both step again in the following tick.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "C2 P2");
    Tick();
    EXPECT_EQ(mTrace->Joined(), "C2 P2 C3 P3");
}

TEST_F(TaskTest, PauseMaskHoldsOnlyTasksSharingABit)
{
    struct Case {
        LayerType pauseLayer;
        uint32_t schedulerMask;
        uint32_t globalMask;
        bool held;
    };
    // A task is held when its pause layer shares a bit with the scheduler's mask or the global
    // one. LAYER_0 is 0x1 and meets neither 0x2 nor 0x4; LAYER_3 with LAYER_5 is 0x28 and meets
    // 0x20 in one bit, which is enough. NONE has no bits, so even full masks miss it.
    const Case cases[] = {
        {LayerType::NONE, 0xFFFFFFFFu, 0, false},
        {LayerType::NONE, 0, 0xFFFFFFFFu, false},
        {LayerType::LAYER_0, 0x2, 0x4, false},
        {LayerType::LAYER_1, 0x2, 0, true},
        {LayerType::LAYER_31, 0, 0x80000000u, true},
        {LayerType::LAYER_3 | LayerType::LAYER_5, 0x20, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LayerBits(c.pauseLayer));
        auto trace = std::make_shared<Trace>();
        CorpPtr corp = mCors->StartCoroutine(Counting(trace, "A", 3), c.pauseLayer);
        mCors->SetPauseMask(c.schedulerMask);
        CoroutineScheduler::SetPauseAllMask(c.globalMask);
        Tick();
        EXPECT_EQ(corp->IsPaused(), c.held);
        EXPECT_EQ(trace->Joined(), c.held ? "A1" : "A1 A2");
        // Both masks go back to 0 and a tick follows, because the task's paused mark changes only
        // when a pass visits it.
        mCors->SetPauseMask(0);
        CoroutineScheduler::SetPauseAllMask(0);
        Tick();
        EXPECT_FALSE(corp->IsPaused());
        // The stop and the tick after it remove the task, so it does not step along in the next
        // case.
        mCors->StopCoroutine(corp);
        Tick();
    }
}

TEST_F(TaskTest, PausedSchedulerOrGlobalPauseStepsNothing)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    mCors->Pause(true);
    Tick();
    EXPECT_FALSE(corp->IsPaused()); // a scheduler pause leaves the task's marks alone
    mCors->Pause(false);
    CoroutineScheduler::PauseAll(true);
    Tick();
    EXPECT_TRUE(CoroutineScheduler::IsPausedAll());
    CoroutineScheduler::PauseAll(false);
    // The only one of the three ticks that reaches the task, hence a single new entry.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "A1 A2");
}

TEST_F(TaskTest, DeferredRestartGivesAFreshRun)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    corp->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    // Set by hand so that the check further down can show a restart clearing the old run's value.
    corp->SetReturnValue(7);
    Tick();
    const uint64_t id = corp->UniqueId();
    // Needs only the id, not a handle. The command is kept aside until a pass reaches the task, so
    // nothing happens before the next tick.
    CoroutineScheduler::SetCommand(id, CommandType::RESTART);
    EXPECT_TRUE(CoroutineScheduler::HasDeferredCommand(id));
    // This tick performs the restart and the fresh run's first step, but no second one: the trace
    // ends with "A1", not "A1 A2".
    Tick();
    EXPECT_FALSE(CoroutineScheduler::HasDeferredCommand(id));
    // The old run's callbacks ran before the fresh run's first step.
    EXPECT_EQ(mTrace->Joined(), "A1 A2 cb:A A1");
    EXPECT_FALSE(corp->ReturnValue().has_value());
    EXPECT_FALSE(corp->CorException());
    EXPECT_EQ(corp->UniqueId(), id);
    EXPECT_TRUE(corp->IsActive());
}

TEST_F(TaskTest, DeferredCommandForStoppedTaskIsConsumedWithoutEffect)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    corp->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    mCors->StopCoroutine(corp);
    CoroutineScheduler::SetCommand(corp->UniqueId(), CommandType::RESTART);
    // The pass takes the command out of the store, yet the task had already ended, so it is
    // removed and not revived.
    Tick();
    EXPECT_FALSE(CoroutineScheduler::HasDeferredCommand(corp->UniqueId()));
    EXPECT_EQ(mTrace->Joined(), "A1 cb:A");
    EXPECT_FALSE(IsListed(corp));
}

TEST_F(TaskTest, DeferredCommandIsDroppedWhenTaskIsRemoved)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 1));
    CoroutineScheduler::SetCommand(corp->UniqueId(), CommandType::PAUSE);
    mCors->StopCoroutine(corp);
    // The stop is applied in the same step that reads the deferred pause; removal clears it.
    Tick();
    EXPECT_FALSE(CoroutineScheduler::HasDeferredCommand(corp->UniqueId()));
    EXPECT_FALSE(IsListed(corp));
}

TEST_F(TaskTest, DeferredCommandReachesTaskOnAnyScheduler)
{
    CorsPtr other = CoroutineScheduler::Create();
    CorpPtr corp = other->StartCoroutine(Counting(mTrace, "B", 5));
    CoroutineScheduler::SetCommand(corp->UniqueId(), CommandType::STOP);
    Tick(); // another scheduler does not touch it
    EXPECT_TRUE(corp->IsActive());
    // The owner's pass applies the stop and removes the task in one go, so the count is 0 straight
    // afterwards.
    other->Update(UpdateType::NORMAL);
    EXPECT_FALSE(corp->IsActive());
    EXPECT_EQ(other->CorpCount(), 0u);
    other->Dispose();
}

TEST_F(TaskTest, DisposeEndsEveryRunningTaskAndUnregisters)
{
    mCors->AddToStaticList();
    // Registering a second time must change nothing: the single Dispose below has to leave no
    // entry behind.
    mCors->AddToStaticList();
    CorpPtr a = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    CorpPtr b = mCors->StartCoroutine(Counting(mTrace, "B", 5));
    a->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    b->AddFinishedCoRCallback(TraceCallback(mTrace, "B"));
    // Callbacks run in list order, and each task is detached as well as ended, with its scheduler
    // id back at 0.
    mCors->Dispose();
    EXPECT_EQ(mTrace->Joined(), "A1 B1 cb:A cb:B");
    for (const CorpPtr& corp : {a, b}) {
        EXPECT_FALSE(corp->IsActive());
        EXPECT_EQ(corp->CoroutineSchedulerId(), 0u);
    }
    EXPECT_EQ(mCors->CorpCount(), 0u);
    EXPECT_FALSE(mCors->IsInStaticList());
}

TEST_F(TaskTest, DisposeWithAThrowingCallbackStillDetachesEveryTask)
{
    mCors->AddToStaticList();
    CorpPtr a = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    CorpPtr b = mCors->StartCoroutine(Counting(mTrace, "B", 5));
    // The throwing callback sits on the first task, so "cb:B", the empty list and the removed
    // registration all show work done after the throw. The exception leaves Dispose last.
    a->AddFinishedCoRCallback(ThrowingCallback(mTrace, "A"));
    b->AddFinishedCoRCallback(TraceCallback(mTrace, "B"));
    EXPECT_THROW(mCors->Dispose(), std::runtime_error);
    EXPECT_EQ(mTrace->Joined(), "A1 B1 cb:A cb:B");
    for (const CorpPtr& corp : {a, b}) {
        EXPECT_FALSE(corp->IsActive());
        EXPECT_EQ(corp->CoroutineSchedulerId(), 0u);
    }
    EXPECT_EQ(mCors->CorpCount(), 0u);
    EXPECT_FALSE(mCors->IsInStaticList());
}

CorRunner StarterCoR(CoroutineScheduler* cors, TracePtr trace)
{
    // Waits first, so that the new task is started in the middle of a tick and not during the
    // outer start.
    co_yield nullptr;
    // Runs the new task up to its first wait before returning, which puts "N1" ahead of "started".
    cors->StartCoroutine(Counting(trace, "N", 5));
    trace->Add("started");
    co_yield nullptr;
}

TEST_F(TaskTest, TickVisitsOnlyTasksAttachedWhenItBegan)
{
    mCors->StartCoroutine(CoroutineBody([c = mCors.get(), t = mTrace] { return StarterCoR(c, t); }));
    // The new task joins the list during this pass but is not stepped by it; otherwise "N2" would
    // already be here.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "N1 started");
    Tick();
    EXPECT_EQ(mTrace->Joined(), "N1 started N2");
}

CorRunner StopperCoR(CoroutineScheduler* cors, TracePtr trace, CorpPtr* victim)
{
    for (;;) {
        // The wait comes before the first use because the victim is started after this task; the
        // handle is read through the pointer only at each later step.
        co_yield nullptr;
        trace->Add("K");
        cors->StopCoroutine(*victim);
    }
}

TEST_F(TaskTest, TaskStoppedMidPassLeavesWithoutSkippingTheNext)
{
    CorpPtr victim;
    CorpPtr first = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    mCors->StartCoroutine(
        CoroutineBody([c = mCors.get(), t = mTrace, v = &victim] { return StopperCoR(c, t, v); }));
    victim = mCors->StartCoroutine(Counting(mTrace, "V", 5));
    CorpPtr last = mCors->StartCoroutine(Counting(mTrace, "Z", 5));
    mTrace->events.clear();
    // The victim is stopped just before its turn, so "V2" never appears, while Z behind it still
    // gets its step.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "A2 K Z2");
    // The stopper calls stop on the ended victim again, which has no effect. Three tasks remain:
    // A, the stopper and Z.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "A2 K Z2 A3 K Z3");
    EXPECT_EQ(mCors->GetCorpsList().size(), 3u);
}

CorRunner WaitForTaskCoR(TracePtr trace, CorpPtr wait)
{
    co_yield wait;
    trace->Add("outer");
}

TEST_F(TaskTest, YieldedTaskHandleWaitsUntilThatTaskEnds)
{
    CorpPtr inner = mCors->StartCoroutine(Counting(mTrace, "I", 2));
    mCors->StartCoroutine(CoroutineBody([=, t = mTrace] { return WaitForTaskCoR(t, inner); }));
    Tick();
    EXPECT_EQ(mTrace->Joined(), "I1 I2");
    // The inner task stands earlier in the list, so it ends first and the waiting task sees that
    // in the same pass.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "I1 I2 Iend outer");
}

CorRunner OtherValuesCoR(TracePtr trace)
{
    co_yield 42;
    trace->Add("a");
    co_yield std::string("text");
    trace->Add("b");
}

TEST_F(TaskTest, OtherYieldedValuesGoOnAtTheNextTickOfAnyType)
{
    CorpPtr corp = mCors->StartCoroutine(CoroutineBody([t = mTrace] { return OtherValuesCoR(t); }));
    // A value that is neither an instruction, a task nor empty is kept in the `other` field.
    EXPECT_EQ(std::any_cast<int>(corp->GetCoroutineEnumerator().Current().other), 42);
    // Unlike an empty yield, such a value does not wait for a NORMAL tick; here LATE releases the
    // first and FIXED the second.
    Tick(UpdateType::LATE);
    EXPECT_EQ(mTrace->Joined(), "a");
    Tick(UpdateType::FIXED);
    EXPECT_EQ(mTrace->Joined(), "a b");
}

TEST_F(TaskTest, RestartRules)
{
    EXPECT_FALSE(mCors->RestartCoroutine(nullptr));
    CorsPtr other = CoroutineScheduler::Create();
    CorpPtr foreign = other->StartCoroutine(Counting(mTrace, "F", 5));
    // A task attached to another scheduler is refused and keeps its owner; updating it from here
    // is refused as well.
    EXPECT_FALSE(mCors->RestartCoroutine(foreign));
    EXPECT_EQ(foreign->CoroutineSchedulerId(), other->UniqueId());
    EXPECT_FALSE(mCors->UpdateCoroutine(foreign, UpdateType::NORMAL));

    // A task that ended is attached nowhere and may run again anywhere, as a top-level task.
    CorpPtr ended = other->StartCoroutine(Counting(mTrace, "E", 5));
    other->StopCoroutine(ended);
    // The stop alone leaves the task attached; this pass detaches it, which is what makes it free
    // to run on a scheduler other than its old one.
    other->Update(UpdateType::NORMAL);
    EXPECT_EQ(ended->CoroutineSchedulerId(), 0u);
    const uint64_t id = ended->UniqueId();
    EXPECT_TRUE(mCors->RestartCoroutine(ended));
    EXPECT_EQ(ended->UniqueId(), id);
    EXPECT_EQ(ended->CoroutineSchedulerId(), mCors->UniqueId());
    other->Dispose();
}

TEST_F(TaskTest, RestartRunsCallbacksOfTheRunningRunFirst)
{
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 5));
    corp->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    Tick();
    // The old run's callbacks and the new run's first step both happen inside this call, without a
    // tick. The count stays at 1, so the task is not listed twice.
    EXPECT_TRUE(mCors->RestartCoroutine(corp));
    EXPECT_EQ(mTrace->Joined(), "A1 A2 cb:A A1");
    EXPECT_EQ(mCors->CorpCount(), 1u);
}

TEST_F(TaskTest, NewCoroutineIsDetachedUntilRestarted)
{
    // An empty body gives an empty handle and no task, both here and through StartCoroutine.
    EXPECT_FALSE(CoroutineScheduler::NewCoroutine(CoroutineBody()));
    EXPECT_FALSE(mCors->StartCoroutine(CoroutineBody()));
    // The layers are given in the order pause, stop, restart. The body does not run yet, which the
    // empty trace confirms after the refused update and pause.
    CorpPtr corp = CoroutineScheduler::NewCoroutine(
        Counting(mTrace, "A", 2), LayerType::LAYER_1, LayerType::LAYER_2, LayerType::LAYER_3);
    EXPECT_FALSE(corp->IsActive());
    EXPECT_EQ(corp->CoroutineSchedulerId(), 0u);
    EXPECT_EQ(corp->PauseLayer(), LayerType::LAYER_1);
    EXPECT_EQ(corp->StopLayer(), LayerType::LAYER_2);
    EXPECT_EQ(corp->RestartLayer(), LayerType::LAYER_3);
    EXPECT_FALSE(mCors->UpdateCoroutine(corp, UpdateType::NORMAL));
    EXPECT_FALSE(CoroutineScheduler::PauseCoroutine(corp, true));
    EXPECT_EQ(mTrace->Joined(), "");
    EXPECT_TRUE(mCors->RestartCoroutine(corp));
    EXPECT_EQ(mTrace->Joined(), "A1");
    // The result tells whether the task goes on: true after "A2", false for the call in which the
    // body writes "Aend" and ends.
    EXPECT_TRUE(mCors->UpdateCoroutine(corp, UpdateType::NORMAL));
    EXPECT_FALSE(mCors->UpdateCoroutine(corp, UpdateType::NORMAL));
    EXPECT_EQ(mTrace->Joined(), "A1 A2 Aend");
}

TEST_F(TaskTest, StopAndRestartByMask)
{
    CorpPtr a = mCors->StartCoroutine(
        Counting(mTrace, "A", 9), LayerType::NONE, LayerType::LAYER_0, LayerType::LAYER_4);
    CorpPtr b = mCors->StartCoroutine(
        Counting(mTrace, "B", 9), LayerType::NONE, LayerType::LAYER_1, LayerType::NONE);
    mTrace->events.clear();
    // Compares the mask with restart layers only. B has none and is left alone, so the trace gains
    // just A's fresh "A1".
    mCors->Restart(LayerBits(LayerType::LAYER_4));
    EXPECT_EQ(mTrace->Joined(), "A1");
    // Stop layers are a separate set: LAYER_1 matches B, no task uses LAYER_7, and A with LAYER_0
    // is not touched.
    mCors->Stop(LayerBits(LayerType::LAYER_1) | LayerBits(LayerType::LAYER_7));
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    mCors->Stop(0xFFFFFFFFu);
    EXPECT_FALSE(a->IsActive());
}

TEST_F(TaskTest, StaticOperationsReachOnlyRegisteredSchedulers)
{
    CorsPtr registered = CoroutineScheduler::Create();
    registered->AddToStaticList();
    CorpPtr mine = mCors->StartCoroutine(Counting(mTrace, "M", 9));
    CorpPtr theirs = registered->StartCoroutine(Counting(mTrace, "R", 9));
    // Only the registered scheduler is reached, so R gains a step and M stays at "M1". The restart
    // and the stop below follow the same rule.
    CoroutineScheduler::UpdateAll(UpdateType::NORMAL);
    EXPECT_EQ(mTrace->Joined(), "M1 R1 R2");
    CoroutineScheduler::RestartAll();
    EXPECT_EQ(mTrace->Joined(), "M1 R1 R2 R1");
    CoroutineScheduler::StopAll();
    EXPECT_TRUE(mine->IsActive());
    EXPECT_FALSE(theirs->IsActive());
    registered->Dispose();
    EXPECT_FALSE(registered->IsInStaticList());
}

TEST_F(TaskTest, StaticOperationsStayWithinTheirApp)
{
    // Two phones, each with a registered scheduler made while it was current.
    platform::AppContext phoneA;
    platform::AppContext phoneB;
    auto make = [&](platform::AppContext& phone, const char* name) {
        // The app current at this moment decides where the scheduler belongs, so creating and
        // registering both happen inside the scope.
        platform::AppContext::Scope scope(phone);
        CorsPtr cors = CoroutineScheduler::Create();
        cors->AddToStaticList();
        return std::pair{cors, cors->StartCoroutine(Counting(mTrace, name, 9))};
    };
    auto [corsA, taskA] = make(phoneA, "A");
    auto [corsB, taskB] = make(phoneB, "B");
    {
        platform::AppContext::Scope scope(phoneA);
        CoroutineScheduler::PauseAll(true);
        // Adds nothing to the trace: A is held by the pause set just before, and B belongs to the
        // other app. StopAll still ends A's task although it is paused.
        CoroutineScheduler::UpdateAll(UpdateType::NORMAL);
        CoroutineScheduler::StopAll();
    }
    EXPECT_EQ(mTrace->Joined(), "A1 B1");
    EXPECT_FALSE(taskA->IsActive());
    EXPECT_TRUE(taskB->IsActive());
    corsB->Update(UpdateType::NORMAL);
    EXPECT_EQ(mTrace->Joined(), "A1 B1 B2") << "A's pause does not hold B's tasks";
    EXPECT_FALSE(CoroutineScheduler::IsPausedAll()) << "nor the test's own";
    corsA->Dispose();
    corsB->Dispose();
}

CorRunner FailingCoR(TracePtr trace)
{
    // Waits first, so the callback can be added before the throw and the failure happens inside a
    // tick.
    co_yield nullptr;
    trace->Add("throwing");
    throw std::runtime_error("Kamera weg");
}

TEST_F(TaskTest, ExceptionInBodyIsKeptLoggedAndOthersGoOn)
{
    std::vector<std::string> errors;
    platform::Log::SetSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error)
            errors.emplace_back(line);
    });
    CorpPtr bad = mCors->StartCoroutine(CoroutineBody([t = mTrace] { return FailingCoR(t); }));
    bad->AddFinishedCoRCallback(TraceCallback(mTrace, "bad"));
    CorpPtr good = mCors->StartCoroutine(Counting(mTrace, "G", 3));
    // The failing task comes first in the list. Its exception ends it and runs its callback, and
    // the same pass then still steps G to "G2".
    Tick();
    EXPECT_EQ(mTrace->Joined(), "G1 throwing cb:bad G2");
    EXPECT_FALSE(bad->IsActive());
    EXPECT_FALSE(IsListed(bad));
    ASSERT_TRUE(bad->CorException());
    EXPECT_EQ(bad->CorExceptionMessage(), "Kamera weg");
    EXPECT_TRUE(good->IsActive());
    // The log line depends on the build; the stored exception and its message checked above do
    // not.
    if (platform::IsDevelopmentBuild()) {
        ASSERT_EQ(errors.size(), 1u);
        // The message is followed directly by the stack trace.
        EXPECT_EQ(errors[0].rfind("Kamera weg\n   at ", 0), 0u) << errors[0];
    } else {
        EXPECT_TRUE(errors.empty());
    }
    // A restart clears the kept exception.
    mCors->RestartCoroutine(bad);
    EXPECT_FALSE(bad->CorException());
}

class ThrowingStart : public IYieldInstruction {
public:
    bool Start(UpdateType, CoroutineScheduler&) override { throw std::logic_error("start failed"); }
    bool Update(UpdateType, CoroutineScheduler&) override { return false; }
};

class ThrowingUpdate : public IYieldInstruction {
public:
    bool Start(UpdateType, CoroutineScheduler&) override { return false; }
    bool Update(UpdateType, CoroutineScheduler&) override { throw std::logic_error("update failed"); }
};

CorRunner YieldOnceCoR(std::shared_ptr<IYieldInstruction> instruction)
{
    co_yield instruction;
}

TEST_F(TaskTest, ExceptionInStartIsCaughtButInUpdateReachesTheTicker)
{
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
    CorpPtr a = mCors->StartCoroutine(
        CoroutineBody([] { return YieldOnceCoR(std::make_shared<ThrowingStart>()); }));
    // A throw from Start counts as a failure of the task: StartCoroutine returns normally, with
    // the task ended and the message kept.
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(a->CorExceptionMessage(), "start failed");

    CorpPtr b = mCors->StartCoroutine(
        CoroutineBody([] { return YieldOnceCoR(std::make_shared<ThrowingUpdate>()); }));
    // A throw from Update goes through to whoever ticks. The current task is still reset on the
    // way out, but this task is not ended and stays active.
    EXPECT_THROW(Tick(), std::logic_error);
    EXPECT_EQ(mCors->CurrentCorProp(), nullptr);
    EXPECT_TRUE(b->IsActive());
}

CorRunner SeeCurrentCoR(CoroutineScheduler* cors, std::vector<CorpPtr>* out, TracePtr trace)
{
    out->push_back(cors->CurrentCorProp());
    cors->StartCoroutine(Counting(trace, "N", 1));
    // The nested start made its own task current for a while; this second look shows that the
    // outer one is back afterwards.
    out->push_back(cors->CurrentCorProp());
    co_yield nullptr;
}

TEST_F(TaskTest, CurrentCorPropIsTheRunningTaskAndIsRestoredAfterNestedStarts)
{
    std::vector<CorpPtr> seen;
    CorpPtr corp = mCors->StartCoroutine(
        CoroutineBody([s = &seen, c = mCors.get(), t = mTrace] { return SeeCurrentCoR(c, s, t); }));
    EXPECT_EQ(seen, (std::vector<CorpPtr>{corp, corp}));
    EXPECT_EQ(mCors->CurrentCorProp(), nullptr);
}

enum class EndBy { BODY_END, BREAK, EXCEPTION, OUTSIDE_STOP };

CorRunner EndingCoR(EndBy how)
{
    // Waits once, so the test can add its callback before the chosen ending takes place.
    co_yield nullptr;
    if (how == EndBy::BREAK)
        co_yield YIBreak();
    if (how == EndBy::EXCEPTION)
        throw std::runtime_error("ende");
    // One wait more, so a single tick could not finish this body and the stop is its only possible
    // end.
    if (how == EndBy::OUTSIDE_STOP)
        co_yield nullptr;
}

// A finished callback learns from CurrentCorProp whether the task's own step
// ended it (the body ran out or threw) or something else did.
TEST_F(TaskTest, FinishedCallbackSeesTheTaskAsCurrentOnlyWhenItsOwnStepEndedIt)
{
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
    struct Case {
        EndBy how;
        bool seesItself;
    };
    // A break counts as an ending from outside, although the body yields it itself: by the time
    // the callbacks run, the task is no longer current.
    const Case cases[] = {
        {EndBy::BODY_END, true},
        {EndBy::EXCEPTION, true},
        {EndBy::BREAK, false},
        {EndBy::OUTSIDE_STOP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        CorpPtr corp = mCors->StartCoroutine(CoroutineBody([how = c.how] { return EndingCoR(how); }));
        // Raw pointers: a handle kept by the task's own callback would keep it alive.
        auto seen = std::make_shared<std::vector<CoroutineProperties*>>();
        auto token = std::make_shared<char>();
        CoroutineScheduler* cors = mCors.get();
        // Naming the token in the body makes the default capture take it along, so the address
        // used as the callback's identity stays taken for as long as the callback lives.
        corp->AddFinishedCoRCallback(FinishedCoRCallback(token.get(), token.get(), [=](const CorpPtr&) {
            (void)token;
            seen->push_back(cors->CurrentCorProp().get());
        }));
        if (c.how == EndBy::OUTSIDE_STOP)
            mCors->StopCoroutine(corp);
        // The first three endings happen in this tick. After an outside stop the callback has
        // already run, and the tick must not run it again.
        Tick();
        ASSERT_EQ(seen->size(), 1u);
        EXPECT_EQ((*seen)[0], c.seesItself ? corp.get() : nullptr);
        EXPECT_FALSE(corp->IsActive());
        EXPECT_EQ(mCors->CurrentCorProp(), nullptr);
    }
}

struct Listener {
    TracePtr trace;
    void OnDone(const CorpPtr&) { trace->Add("done"); }
    void OnOther(const CorpPtr&) { trace->Add("other"); }
};

TEST_F(TaskTest, FinishedCallbacksAreASetOfTargetAndOperation)
{
    auto listener = std::make_shared<Listener>(Listener{mTrace});
    auto second = std::make_shared<Listener>(Listener{mTrace});
    CorpPtr corp = mCors->StartCoroutine(Counting(mTrace, "A", 9));
    mTrace->events.clear();
    corp->AddFinishedCoRCallback(FinishedCoRCallback::Bind(listener, &Listener::OnDone));
    corp->AddFinishedCoRCallback(FinishedCoRCallback::Bind(listener, &Listener::OnDone)); // equal: refused
    corp->AddFinishedCoRCallback(FinishedCoRCallback::Bind(listener, &Listener::OnOther));
    corp->AddFinishedCoRCallback(FinishedCoRCallback::Bind(second, &Listener::OnDone));
    // Matched by target and operation, so a newly bound equal callback is enough to remove the
    // stored one.
    corp->RemoveFinishedCoRCallback(FinishedCoRCallback::Bind(listener, &Listener::OnOther));
    // Works only because binding does not keep its target alive; the local handle was the last
    // owner.
    second.reset(); // a callback whose target is gone is skipped
    mCors->StopCoroutine(corp);
    // Of four additions one was refused, one removed and one skipped, which leaves a single
    // "done".
    EXPECT_EQ(mTrace->Joined(), "done");
}

TEST(TaskIdTest, IdsCountFromOneAndAreNeverReused)
{
    // A fresh process, so the counters are at their start values.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report back only through its exit code, so the comparison becomes 0 or 1.
    // Schedulers and tasks are numbered separately, 1 and 2 for the former and 1 to 3 for the
    // latter, and a task that was never started uses up a number too.
    EXPECT_EXIT(
        {
            CorsPtr cors = CoroutineScheduler::Create();
            CorpPtr first = CoroutineScheduler::NewCoroutine(Counting(std::make_shared<Trace>(), "x", 1));
            CorpPtr second = cors->StartCoroutine(Counting(std::make_shared<Trace>(), "y", 0));
            CorpPtr again = cors->StartCoroutine(Counting(std::make_shared<Trace>(), "z", 0));
            const bool ok = cors->UniqueId() == 1 && CoroutineScheduler::Create()->UniqueId() == 2
                && first->UniqueId() == 1 && second->UniqueId() == 2 && again->UniqueId() == 3;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kwo::test
