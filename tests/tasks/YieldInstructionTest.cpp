/*
 * Exercises the instructions a task body can co_yield: ending the task, starting sub-tasks,
 * guarding a name against parallel runs, and waiting for time, tick types or downloads. The bodies
 * write to a trace, and the tests compare it after chosen ticks, so the strings fix both the order
 * of events and the tick in which they happen. StartCoroutine already runs the first step, which
 * is why many checks come before any Tick. A pass asks tasks in the order they were started, and
 * several expected traces depend on that.
 */
#include "TaskTestSupport.h"

#include "tasks/YIBreak.h"
#include "tasks/YIBreakIfBusy.h"
#include "tasks/YIBreakIfNew.h"
#include "tasks/YIGetCorps.h"
#include "tasks/YIReturn.h"
#include "tasks/YIStartCoroutine.h"
#include "tasks/YIStartStandAloneCoroutine.h"
#include "tasks/YIWaitForFixedUpdate.h"
#include "tasks/YIWaitForLateUpdate.h"
#include "tasks/YIWaitForOnRenderObject.h"
#include "tasks/YIWaitForSeconds.h"
#include "tasks/YIWaitForSecondsRealTime.h"
#include "tasks/YIWaitForWWW.h"
#include "tasks/YIWaitIfBusy.h"

namespace kwo::test {
namespace {

// Turns a task's return value into text for comparison: "none" when empty, "?" for a type not
// handled here. The pointer form of any_cast gives null on a mismatch instead of throwing. It
// matches the exact type, so bodies must store a std::string; a plain literal would be held as
// const char* and show as "?".
std::string AnyText(const std::any& value)
{
    if (const auto* s = std::any_cast<std::string>(&value))
        return *s;
    if (const auto* i = std::any_cast<int>(&value))
        return std::to_string(*i);
    return value.has_value() ? "?" : "none";
}

CorRunner BreakLaterCoR(TracePtr trace)
{
    co_yield nullptr;
    co_yield YIBreak(std::string("ok"));
    trace->Add("after break");
}

// The instruction is shared with the test, so both can reach the sub-task through Corp(): the body
// for its result after the wait, the test for its state.
CorRunner WaitForSubCoR(TracePtr trace, std::shared_ptr<YIStartStandAloneCoroutine> sub)
{
    co_yield sub;
    trace->Add("parent:" + AnyText(sub->Corp()->ReturnValue()));
    co_yield nullptr;
}

TEST_F(TaskTest, BreakEndsTaskAndWaitingParentGoesOnAtNextNormalTick)
{
    auto sub
        = std::make_shared<YIStartCoroutine>(CoroutineBody([t = mTrace] { return BreakLaterCoR(t); }), true);
    CorpPtr parent
        = mCors->StartCoroutine(CoroutineBody([t = mTrace, sub] { return WaitForSubCoR(t, sub); }));
    // Available without a tick, because the parent's first step yielded `sub` and that started the
    // child at once.
    CorpPtr child = sub->Corp();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetParentCorp(), parent);
    Tick(); // the child breaks in this pass, after the parent was asked
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(AnyText(child->ReturnValue()), "ok");
    EXPECT_EQ(mTrace->Joined(), "");
    // The child has already ended, but a LATE tick must not release the parent; the wait is
    // checked on NORMAL ticks.
    Tick(UpdateType::LATE);
    EXPECT_EQ(mTrace->Joined(), "");
    Tick();
    EXPECT_EQ(mTrace->Joined(), "parent:ok");
    EXPECT_TRUE(parent->GetChildCorpList().empty());
}

// Has no yield, so the whole body runs in the first step; co_return is what makes it a coroutine.
// The return value has to be set through the scheduler's current task.
CorRunner SetReturnAndEndCoR(CoroutineScheduler* cors)
{
    cors->CurrentCorProp()->SetReturnValue(std::string("early"));
    co_return;
}

TEST_F(TaskTest, SubTaskEndingInItsFirstStepLetsParentGoOnInTheSameStep)
{
    auto sub = std::make_shared<YIStartCoroutine>(
        CoroutineBody([c = mCors.get()] { return SetReturnAndEndCoR(c); }), true);
    mCors->StartCoroutine(CoroutineBody([t = mTrace, sub] { return WaitForSubCoR(t, sub); }));
    // No tick was needed: the child was finished by the time the parent's wait was first checked,
    // so the parent ran on within StartCoroutine.
    EXPECT_EQ(mTrace->Joined(), "parent:early");
}

CorRunner StartAlongsideCoR(TracePtr trace, std::shared_ptr<YIStartStandAloneCoroutine> sub)
{
    co_yield sub;
    trace->Add("parent goes on");
    for (;;)
        co_yield nullptr;
}

TEST_F(TaskTest, SubTaskWithoutWaitRunsAlongsideAndOnlyAChildStopsWithItsParent)
{
    struct Case {
        bool childFlag;
        bool stoppedWithParent;
    };
    // Both kinds start S inside the parent's first step and, without waiting, let the parent go on
    // in that step. They differ when the parent is stopped: the YIStartCoroutine task stops with
    // it, the stand-alone one keeps running until the scheduler's Stop.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.childFlag ? "YIStartCoroutine" : "YIStartStandAloneCoroutine");
        auto trace = std::make_shared<Trace>();
        CoroutineBody body = Counting(trace, "S", 9);
        std::shared_ptr<YIStartStandAloneCoroutine> sub = c.childFlag
            ? std::make_shared<YIStartCoroutine>(body, false)
            : std::make_shared<YIStartStandAloneCoroutine>(body, false);
        CorpPtr parent
            = mCors->StartCoroutine(CoroutineBody([trace, sub] { return StartAlongsideCoR(trace, sub); }));
        EXPECT_EQ(trace->Joined(), "S1 parent goes on");
        Tick();
        EXPECT_EQ(trace->Joined(), "S1 parent goes on S2");
        mCors->StopCoroutine(parent);
        EXPECT_EQ(sub->Corp()->IsActive(), !c.stoppedWithParent);
        mCors->Stop();
        Tick();
    }
}

CorRunner YieldTwiceCoR(TracePtr trace, std::shared_ptr<YIStartStandAloneCoroutine> sub)
{
    for (int i = 0; i < 2; ++i) {
        co_yield sub;
        trace->Add("parent");
    }
}

TEST_F(TaskTest, StartInstructionYieldedAgainRestartsTheSameTask)
{
    auto sub = std::make_shared<YIStartCoroutine>(Counting(mTrace, "S", 1), true);
    mCors->StartCoroutine(CoroutineBody([t = mTrace, sub] { return YieldTwiceCoR(t, sub); }));
    const CorpPtr first = sub->Corp();
    // The restarted child is attached anew behind its parent, so each round takes two ticks.
    Tick(UpdateType::NORMAL, 4);
    // The start gives S1. In tick 1 the parent is asked while S is still active, then S ends
    // (Send). In tick 2 the parent goes on and yields again, which restarts S (S1). Ticks 3 and 4
    // repeat this, and the second "parent" is the body's last event.
    EXPECT_EQ(mTrace->Joined(), "S1 Send parent S1 Send parent");
    EXPECT_EQ(sub->Corp(), first);
}

CorRunner ReturnCoR(TracePtr trace, bool waitFlag)
{
    co_yield YIReturn(3, waitFlag);
    trace->Add("on");
}

// The value is set in the first step either way. Without the wait flag the body goes on in that
// same step; with it, the body resumes at the next NORMAL tick and the LATE tick in between is
// ignored.
TEST_F(TaskTest, ReturnSetsValueAndWaitsOnlyWithWaitFlag)
{
    for (bool waitFlag : {false, true}) {
        SCOPED_TRACE(waitFlag);
        auto trace = std::make_shared<Trace>();
        CorpPtr corp
            = mCors->StartCoroutine(CoroutineBody([trace, waitFlag] { return ReturnCoR(trace, waitFlag); }));
        EXPECT_EQ(AnyText(corp->ReturnValue()), "3");
        EXPECT_EQ(trace->Joined(), waitFlag ? "" : "on");
        Tick(UpdateType::LATE);
        EXPECT_EQ(trace->Joined(), waitFlag ? "" : "on");
        Tick();
        EXPECT_EQ(trace->Joined(), "on");
    }
}

// Takes the name, then holds it for `holdTicks` NORMAL ticks.
CorRunner GuardedCoR(TracePtr trace, std::string name, bool restartFlag, int holdTicks)
{
    // The name is asked for before anything else, so a refused task leaves no trace beyond its
    // "busy" return value. A run that gets the name keeps it until the run ends, whether it
    // finishes or is stopped.
    co_yield YIBreakIfBusy("LoginCoR", false, std::string("busy"), restartFlag);
    trace->Add(name + "in");
    for (int i = 0; i < holdTicks; ++i)
        co_yield nullptr;
    trace->Add(name + "out");
}

CoroutineBody Guarded(TracePtr trace, std::string name, bool restartFlag = false, int holdTicks = 5)
{
    // Captures by value, so a restart can build a new runner from the same arguments long after
    // the caller's copies are gone.
    return CoroutineBody([=] { return GuardedCoR(trace, name, restartFlag, holdTicks); });
}

TEST_F(TaskTest, BreakIfBusyEndsTheNewcomerUntilTheHolderIsDone)
{
    CorpPtr first = mCors->StartCoroutine(Guarded(mTrace, "A"));
    CorpPtr second = mCors->StartCoroutine(Guarded(mTrace, "B"));
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(AnyText(second->ReturnValue()), "busy");
    EXPECT_TRUE(first->IsActive());
    EXPECT_TRUE(YIBreakIfBusy::IsBusy(mCors->UniqueId(), "LoginCoR"));
    mCors->StopCoroutine(first);
    EXPECT_FALSE(YIBreakIfBusy::IsBusy(mCors->UniqueId(), "LoginCoR"));
    CorpPtr third = mCors->StartCoroutine(Guarded(mTrace, "C"));
    EXPECT_TRUE(third->IsActive());
    EXPECT_EQ(mTrace->Joined(), "Ain Cin");
    // The "busy" value is given to refused tasks; one that got the name has no return value.
    EXPECT_FALSE(third->ReturnValue().has_value());
}

TEST_F(TaskTest, BreakIfBusyWithRestartRestartsTheHolderWhichTakesTheNameAgain)
{
    CorpPtr first = mCors->StartCoroutine(Guarded(mTrace, "A"));
    first->AddFinishedCoRCallback(TraceCallback(mTrace, "A"));
    CorpPtr second = mCors->StartCoroutine(Guarded(mTrace, "B", true));
    EXPECT_FALSE(second->IsActive());
    // The holder is not restarted inside B's step: the command is kept until the next tick. There
    // A is ended first (cb:A), which must free the name before the new run asks for it, or A would
    // be refused by its own old run.
    EXPECT_TRUE(CoroutineScheduler::HasDeferredCommand(first->UniqueId()));
    Tick();
    EXPECT_EQ(mTrace->Joined(), "Ain cb:A Ain");
    EXPECT_TRUE(first->IsActive());
    EXPECT_TRUE(YIBreakIfBusy::IsBusy(mCors->UniqueId(), "LoginCoR"));
}

CorRunner NewestWinsCoR(TracePtr trace, std::string name)
{
    // Records this run as the newest holder of the name. An older run finds at its next step that
    // the record is no longer its own, and ends.
    co_yield YIBreakIfNew("OnEnableCoR");
    trace->Add(name + "in");
    for (int i = 0; i < 2; ++i)
        co_yield nullptr;
    trace->Add(name + "out");
}

TEST_F(TaskTest, BreakIfNewStopsTheOlderRunAndKeepsTheNewerRecord)
{
    auto body = [this](std::string name) {
        return CoroutineBody([t = mTrace, name] { return NewestWinsCoR(t, name); });
    };
    CorpPtr first = mCors->StartCoroutine(body("A"));
    CorpPtr second = mCors->StartCoroutine(body("B"));
    EXPECT_TRUE(first->IsActive()); // stopped at its next step, not at once
    Tick();
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    // A ended in this tick while B held the record. A's cleanup must leave the record alone, as it
    // now names B; clearing it would let B run without protection from a later start.
    EXPECT_EQ(YIBreakIfNew::HolderOf(mCors->UniqueId(), "OnEnableCoR"), second->UniqueId());
    Tick(UpdateType::NORMAL, 2);
    EXPECT_EQ(mTrace->Joined(), "Ain Bin Bout");
    // B passed its second yield in the tick above and ends in the first of these two, which clears
    // the record; 0 means that nobody holds the name.
    EXPECT_EQ(YIBreakIfNew::HolderOf(mCors->UniqueId(), "OnEnableCoR"), 0u);
}

CorRunner WaitIfBusyCoR(
    TracePtr trace, std::string name, YIWaitIfBusy::PriorityType priority, std::shared_ptr<YIWaitIfBusy>* out)
{
    auto wait = std::make_shared<YIWaitIfBusy>("Kamera", false, priority);
    // Hands the instruction to the test, which needs it to read the queue length or release the
    // name early. The pointer is written when the body first runs, so its target must outlive the
    // start.
    if (out)
        *out = wait;
    co_yield wait;
    trace->Add(name + "got");
    co_yield nullptr;
    trace->Add(name + "rel");
}

class WaitIfBusyTest : public TaskTest {
protected:
    CorpPtr Start(
        std::string name, YIWaitIfBusy::PriorityType priority, std::shared_ptr<YIWaitIfBusy>* out = nullptr)
    {
        return mCors->StartCoroutine(CoroutineBody(
            [t = mTrace, name, priority, out] { return WaitIfBusyCoR(t, name, priority, out); }));
    }
    void TickMarked()
    {
        mTrace->Add("|");
        Tick();
    }
};

TEST_F(WaitIfBusyTest, HigherPriorityQueuedTaskTakesTheNameFirst)
{
    using P = YIWaitIfBusy::PriorityType;
    std::shared_ptr<YIWaitIfBusy> low;
    Start("H", P::HIGH);
    Start("L", P::LOW, &low);
    Start("M", P::MEDIUM);
    // Counts everyone queued for the name, L itself included: L and M make 2.
    EXPECT_EQ(low->WaitingCounter(), 2);
    for (int i = 0; i < 4; ++i)
        TickMarked();
    // In tick 1 H ends, L is asked first but gives way to the waiting M, and M takes the name. In
    // tick 2 L is asked before M has ended, so it stays queued although M releases in that same
    // pass. That is why Lgot appears in tick 3 and not beside Mrel.
    EXPECT_EQ(mTrace->Joined(), "Hgot | Hrel Mgot | Mrel | Lgot | Lrel");
}

TEST_F(WaitIfBusyTest, StoppedQueuedTaskLeavesTheQueue)
{
    using P = YIWaitIfBusy::PriorityType;
    std::shared_ptr<YIWaitIfBusy> low;
    Start("H", P::HIGH);
    Start("L", P::LOW, &low);
    CorpPtr medium = Start("M", P::MEDIUM);
    mCors->StopCoroutine(medium);
    EXPECT_EQ(low->WaitingCounter(), 1);
    TickMarked();
    TickMarked();
    // Without the stopped task's counters given back, LOW would wait forever.
    EXPECT_EQ(mTrace->Joined(), "Hgot | Hrel Lgot | Lrel");
}

TEST_F(WaitIfBusyTest, EqualPrioritiesAreServedInStepOrderAndReleaseGivesBackEarly)
{
    using P = YIWaitIfBusy::PriorityType;
    std::shared_ptr<YIWaitIfBusy> holder;
    Start("A", P::LOW, &holder);
    Start("B", P::LOW);
    Start("C", P::LOW);
    holder->Release();
    holder->Release(); // a second release changes nothing
    TickMarked();
    TickMarked();
    // Tick 1 asks A, B, C in that order: A ends, B takes the name and C finds it taken. Tick 2
    // does the same one place further on. The doubled Release must not let B and C in together.
    EXPECT_EQ(mTrace->Joined(), "Agot | Arel Bgot | Brel Cgot");
}

TEST_F(TaskTest, NameScopeIsTheSchedulerUnlessSharedProcessWide)
{
    enum class Kind { BREAK_IF_BUSY, BREAK_IF_NEW, WAIT_IF_BUSY };
    struct Case {
        Kind kind;
        bool includeAllCorsFlag;
    };
    for (Kind kind : {Kind::BREAK_IF_BUSY, Kind::BREAK_IF_NEW, Kind::WAIT_IF_BUSY}) {
        for (bool includeAll : {false, true}) {
            // Labels a failing round as kind times ten plus the sharing flag: 21 is WAIT_IF_BUSY
            // shared process-wide.
            SCOPED_TRACE(static_cast<int>(kind) * 10 + includeAll);
            CorsPtr other = CoroutineScheduler::Create();
            auto trace = std::make_shared<Trace>();
            auto body = [=](std::string name) {
                return CoroutineBody([=]() -> CorRunner {
                    // The coroutine is an inner lambda without captures, and its values come in as
                    // parameters. Parameters are copied into the coroutine frame, while captures
                    // stay in the lambda object, which here is a temporary gone before the second
                    // step.
                    return [](TracePtr t, std::string n, Kind k, bool all) -> CorRunner {
                        if (k == Kind::BREAK_IF_BUSY)
                            co_yield YIBreakIfBusy("X", all);
                        else if (k == Kind::BREAK_IF_NEW)
                            co_yield YIBreakIfNew("X", all);
                        else
                            co_yield YIWaitIfBusy("X", all);
                        t->Add(n);
                        for (;;)
                            co_yield nullptr;
                    }(trace, name, kind, includeAll);
                });
            };
            CorpPtr a = mCors->StartCoroutine(body("a"));
            CorpPtr b = other->StartCoroutine(body("b"));
            // Both schedulers are ticked because BREAK_IF_NEW ends the older task at its next
            // step, not at the moment the newer one starts.
            mCors->Update(UpdateType::NORMAL);
            other->Update(UpdateType::NORMAL);
            const bool collide = includeAll;
            switch (kind) {
            case Kind::BREAK_IF_BUSY:
                EXPECT_EQ(b->IsActive(), !collide);
                EXPECT_EQ(trace->Joined(), collide ? "a" : "a b");
                break;
            case Kind::BREAK_IF_NEW:
                EXPECT_EQ(a->IsActive(), !collide);
                // Both names appear even on a collision, since each run is the newest when it
                // starts; the difference shows in whether `a` is still active.
                EXPECT_EQ(trace->Joined(), "a b");
                break;
            case Kind::WAIT_IF_BUSY:
                EXPECT_EQ(trace->Joined(), collide ? "a" : "a b");
                break;
            }
            // The bodies loop forever, so they are ended here; otherwise they would still hold
            // their names and be stepped in the next round.
            mCors->Stop();
            mCors->Update(UpdateType::NORMAL);
            other->Dispose();
        }
    }
}

// Yields the same instance every time, so state the instruction keeps carries over from one wait
// to the next.
CorRunner WaitCoR(TracePtr trace, std::shared_ptr<IYieldInstruction> wait, int times)
{
    for (int i = 0; i < times; ++i) {
        co_yield wait;
        trace->Add("done");
    }
}

class WaitForSecondsTest : public TaskTest {
protected:
    void StartWait(std::shared_ptr<IYieldInstruction> wait, int times = 1)
    {
        mCorp = mCors->StartCoroutine(
            CoroutineBody([t = mTrace, wait, times] { return WaitCoR(t, wait, times); }));
    }
    bool Done() const { return !mTrace->events.empty(); }
    CorpPtr mCorp;
};

TEST_F(WaitForSecondsTest, EndsAtFirstNormalTickAfterTheScaledTime)
{
    struct Case {
        bool realTime;
        float timeScale;
        int64_t advanceMs;
        bool done;
    };
    // The wait is 0.5 s, or 500 ms of scaled time. At scale 2, 249 ms count as 498 and are too
    // short while 250 ms count as 500; at scale 0.5, 999 ms count as 499.5. The real-time variant
    // ignores the scale, so it ends after 500 ms even at scale 0.
    const Case cases[] = {
        {false, 1.f, 499, false},
        {false, 1.f, 500, true},
        {false, 2.f, 249, false},
        {false, 2.f, 250, true},
        {false, 0.5f, 999, false},
        {false, 0.f, 100000, false},
        {true, 2.f, 250, false},
        {true, 2.f, 500, true},
        {true, 0.f, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.realTime << " scale " << c.timeScale << " after " << c.advanceMs);
        mTrace->events.clear();
        platform::Time::SetTimeScale(c.timeScale);
        std::shared_ptr<IYieldInstruction> wait;
        if (c.realTime)
            wait = std::make_shared<YIWaitForSecondsRealTime>(0.5f);
        else
            wait = std::make_shared<YIWaitForSeconds>(0.5f);
        StartWait(wait);
        mClock->AdvanceMs(c.advanceMs);
        // The time may be up already, but these tick types must not end the wait.
        Tick(UpdateType::LATE);
        Tick(UpdateType::FIXED);
        EXPECT_FALSE(Done());
        Tick();
        EXPECT_EQ(Done(), c.done);
        // Ends the waits that are not due, so they cannot write to the trace of the next case.
        mCors->Stop();
        Tick();
    }
}

TEST_F(WaitForSecondsTest, MillisecondsAreTruncatedInFloat)
{
    // 0.0015 s is 1.5 ms and loses its fraction. Negative times keep their sign, NaN becomes 0 and
    // values too large for the result are clamped to its maximum, since converting such floats
    // directly to an integer is undefined in C++.
    EXPECT_EQ(YIWaitForSeconds(0.0015f).MilliSeconds(), 1);
    EXPECT_EQ(YIWaitForSeconds(1.5f).MilliSeconds(), 1500);
    EXPECT_EQ(YIWaitForSeconds(-0.25f).MilliSeconds(), -250);
    EXPECT_EQ(YIWaitForSeconds(std::numeric_limits<float>::quiet_NaN()).MilliSeconds(), 0);
    EXPECT_EQ(YIWaitForSeconds(1e30f).MilliSeconds(), std::numeric_limits<int64_t>::max());
}

TEST_F(WaitForSecondsTest, PausedTaskKeepsCounting)
{
    StartWait(std::make_shared<YIWaitForSeconds>(0.5f));
    CoroutineScheduler::PauseCoroutine(mCorp, true);
    mClock->AdvanceMs(300);
    Tick();
    mClock->AdvanceMs(300);
    Tick();
    EXPECT_TRUE(mCorp->IsPaused());
    CoroutineScheduler::PauseCoroutine(mCorp, false);
    // The 300 + 300 ms that passed during the pause exceed the 500 ms, so the first tick after it
    // ends the wait without further clock movement.
    Tick();
    EXPECT_TRUE(Done());
}

TEST_F(WaitForSecondsTest, BreakAndWaitCallback)
{
    struct Case {
        int callback; // -1 none, 0 returns false, 1 returns true
        bool breakFlag;
        bool done;
    };
    // The clock never moves during the 10 s wait, so only Break or the callback can end it. The
    // last case fixes their precedence: with a callback set its answer decides, and Break is not
    // enough.
    const Case cases[] = {{-1, false, false}, {-1, true, true}, {1, false, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "callback " << c.callback << " break " << c.breakFlag);
        mTrace->events.clear();
        YIWaitForSeconds::WaitCallback callback;
        if (c.callback >= 0)
            callback = [answer = c.callback == 1] { return answer; };
        auto wait = std::make_shared<YIWaitForSecondsRealTime>(10.f, callback);
        StartWait(wait);
        if (c.breakFlag)
            wait->Break();
        Tick(UpdateType::LATE);
        EXPECT_FALSE(Done());
        Tick();
        EXPECT_EQ(Done(), c.done);
        mCors->Stop();
        Tick();
    }
}

TEST_F(WaitForSecondsTest, SameInstanceYieldedAgainGoesOnCountingFromItsTotal)
{
    StartWait(std::make_shared<YIWaitForSeconds>(0.5f), 2);
    mClock->AdvanceMs(500);
    Tick();
    EXPECT_EQ(mTrace->Joined(), "done");
    // The instance keeps its 500 ms total when yielded again, so the second wait is over at the
    // next tick with the clock standing still. A full new wait needs a new instance.
    Tick();
    EXPECT_EQ(mTrace->Joined(), "done done");
}

class FakeDownload : public IDownloadRequest {
public:
    bool IsDone() const override { return mDone; }
    bool mDone = false;
};

TEST_F(TaskTest, TickTypeWaitsEndOnlyOnTheirTick)
{
    struct Case {
        // A factory, so that a case gets a fresh instruction when its turn comes.
        std::function<std::shared_ptr<IYieldInstruction>()> make;
        UpdateType endsOn;
    };
    const Case cases[] = {
        {[] { return std::make_shared<YIWaitForFixedUpdate>(); }, UpdateType::FIXED},
        {[] { return std::make_shared<YIWaitForLateUpdate>(); }, UpdateType::LATE},
        {[] { return std::make_shared<YIWaitForOnRenderObject>(); }, UpdateType::ONRENDEROBJECT},
        {[] { return std::make_shared<YIWaitForWWW>(nullptr); }, UpdateType::NORMAL},
    };
    const UpdateType all[] = {UpdateType::START, UpdateType::NORMAL, UpdateType::LATE, UpdateType::FIXED,
        UpdateType::ONRENDEROBJECT};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.endsOn));
        auto trace = std::make_shared<Trace>();
        auto wait = c.make();
        CorpPtr corp
            = mCors->StartCoroutine(CoroutineBody([trace, wait] { return WaitCoR(trace, wait, 1); }));
        // The other tick types go first and must leave the trace empty; then one tick of the right
        // type has to be enough. A null request for YIWaitForWWW has nothing to wait for, yet
        // still holds the body until a NORMAL tick.
        for (UpdateType type : all) {
            if (type == c.endsOn)
                continue;
            Tick(type);
        }
        EXPECT_EQ(trace->Joined(), "");
        Tick(c.endsOn);
        EXPECT_EQ(trace->Joined(), "done");
    }
}

TEST_F(TaskTest, WaitForWWWWaitsForTheRequestToBeDone)
{
    auto download = std::make_shared<FakeDownload>();
    auto wait = std::make_shared<YIWaitForWWW>(download);
    mCors->StartCoroutine(CoroutineBody([t = mTrace, wait] { return WaitCoR(t, wait, 1); }));
    Tick();
    EXPECT_EQ(mTrace->Joined(), "");
    download->mDone = true;
    // The finished request is not noticed here: completion is acted on at a NORMAL tick.
    Tick(UpdateType::LATE);
    EXPECT_EQ(mTrace->Joined(), "");
    Tick();
    EXPECT_EQ(mTrace->Joined(), "done");
}

CorRunner GetCorpsCoR(std::shared_ptr<YIGetCorps> probe)
{
    // This yield does not suspend the body for a tick: the probe is filled in and the same step
    // goes on, so "self" is set before StartCoroutine returns.
    co_yield probe;
    probe->Corp()->SetReturnValue(std::string("self"));
    co_yield nullptr;
}

TEST_F(TaskTest, GetCorpsTellsTheBodyItsHandleAndScheduler)
{
    auto probe = std::make_shared<YIGetCorps>();
    CorpPtr corp = mCors->StartCoroutine(CoroutineBody([probe] { return GetCorpsCoR(probe); }));
    EXPECT_EQ(probe->Corp(), corp);
    EXPECT_EQ(probe->Cors(), mCors);
    EXPECT_EQ(AnyText(corp->ReturnValue()), "self");
}

} // namespace
} // namespace kwo::test
