/*
 * Drives the page switcher through whole frames and compares what it leaves behind: the history
 * string, the probe pages' event log, clone positions and active states. A test opens pages with
 * Open, makes a request on mPss, then advances with Step or StepUntilSwitched, because slides and
 * destruction finish in later frames. Open empties the log when it ends, so a later log check
 * covers only the request under test. Refs to clones are taken before a request, since they turn
 * empty on destruction and so show whether a page was destroyed or just hidden.
 */
#include "PageSwitchFixture.h"

#include <cmath>
#include <stdexcept>

namespace kwo {
namespace {

using ui_test::EventLog;
using ui_test::ProbePageScript;
using Events = std::vector<std::string>;
using platform::GameObject;
using platform::Ref;
using platform::Vector3;

// Fixes the fixture's switcher type to the default. Being a plain class, it lets the tests name
// mPss, kPageY and the helpers without qualification.
class PageSwitchScriptTest : public ui_test::PageSwitchSceneTest<> { };

TEST_F(PageSwitchScriptTest, FirstSwitchShowsThePageAtOnceWithBothActivateCallbacks)
{
    EXPECT_EQ(PageSwitchScript::MainSwitcher(), mPss);
    // False here does not mean refused: with no page to slide out, the request is finished before
    // the call returns. True means that it is still running or waiting.
    EXPECT_FALSE(mPss->Switch(Page('A')));

    const Ref<GameObject> clone = Clone('A');
    ASSERT_TRUE(clone);
    EXPECT_NE(clone, Page('A'));
    EXPECT_EQ(clone->GetTransform().Parent(), &mClones->GetTransform());
    EXPECT_TRUE(clone->ActiveSelf());
    EXPECT_FALSE(Page('A')->ActiveSelf()) << "the template itself is never shown";
    EXPECT_EQ(clone->GetTransform().LocalPosition(), (Vector3{0.f, kPageY, 0.f}));
    EXPECT_EQ(EventLog(), (Events{"A.awake", "A.act", "A.actAfter"}));
    EXPECT_FALSE(mBlocker->ActiveSelf());
    EXPECT_TRUE(mPss->IsSwitched());
    EXPECT_EQ(History(), "A");
    EXPECT_EQ(mPss->CurrentPageClone(), clone);
    EXPECT_FALSE(mPss->IsBackPossible());
}

TEST_F(PageSwitchScriptTest, IgnoredRequestsChangeNothingAndLeaveTheSwitcherFree)
{
    Open("ABC");
    // B lies below the current page C, so requests conditional on its clone must not match.
    const Ref<GameObject> otherClone = Clone('B');
    struct Case {
        const char* what;
        std::function<bool(PageSwitchScript&)> request;
    };
    const Case cases[] = {
        {"switch to the current page", [&](PageSwitchScript& p) { return p.Switch(Page('C')); }},
        {"switch to no page", [&](PageSwitchScript& p) { return p.Switch(Ref<GameObject>()); }},
        {"switch when another clone is current",
            [&](PageSwitchScript& p) { return p.Switch(Page('D'), otherClone); }},
        {"back when another clone is current", [&](PageSwitchScript& p) { return p.Back(otherClone); }},
        {"back to a page not in the history", [&](PageSwitchScript& p) { return p.BackTo(Page('E')); }},
        {"back to the current page", [&](PageSwitchScript& p) { return p.BackToAndRemove(Page('C')); }},
        {"back to no page", [&](PageSwitchScript& p) { return p.BackTo(Ref<GameObject>()); }},
    };
    // The cases share one scene, so each must leave it exactly as the next one expects. The three
    // frames give a request that was wrongly accepted time to show in the history or the log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.request(*mPss));
        Step(3);
        EXPECT_EQ(History(), "ABC");
        EXPECT_TRUE(mPss->IsSwitched());
        EXPECT_EQ(EventLog(), Events{});
        EXPECT_TRUE(Clone('C')->ActiveSelf());
    }
    // Still served afterwards.
    EXPECT_TRUE(mPss->Back());
    StepUntilSwitched();
    EXPECT_EQ(History(), "AB");
}

TEST_F(PageSwitchScriptTest, ConditionOnTheCurrentCloneLetsAPageLeaveOnlyItself)
{
    Open("AB");
    // B's clone is the current one, so the condition holds and the switch goes ahead.
    EXPECT_TRUE(mPss->Switch(Page('C'), Clone('B')));
    StepUntilSwitched();
    EXPECT_EQ(History(), "ABC");

    // A page asking to leave itself after its clone is gone must not move whatever page is current.
    const Ref<GameObject> staleClone = Clone('C');
    mPss->RemovePage(Page('C'));
    Step();
    ASSERT_FALSE(staleClone);
    // The Ref is empty by now, yet it must not count as "no condition", as the {} in the forced
    // switch test does. If it did, this call would leave B and cut the history to A.
    EXPECT_FALSE(mPss->BackAndRemove(staleClone));
    Step();
    EXPECT_EQ(History(), "AB");
}

TEST_F(PageSwitchScriptTest, SwitchSlidesTheNewPageInFromTheHiddenSide)
{
    Open("A");
    EXPECT_TRUE(mPss->Switch(Page('B')));
    // All three events come inside the Switch call, the old page's before the new page's. The two
    // "after animation" events must wait for the slide's end.
    EXPECT_EQ(EventLog(), (Events{"B.awake", "A.deact", "B.act"}));
    EXPECT_TRUE(mBlocker->ActiveSelf());
    EXPECT_FALSE(mPss->IsSwitched());
    EXPECT_EQ(mPss->PreviousPage(), Page('A'));

    // Smooth-damp positions of the first frames (smoothing time 0.1 s at 60 fps).
    const float expected[] = {955.5408f, 855.9921f, 736.1418f};
    // The first value is already reached inside Switch, so the loop checks before it steps.
    for (float x : expected) {
        EXPECT_NEAR(X('B'), x, 0.01f);
        // Both pages move as one strip, 1000 apart: with B at 955.5408, A is at -44.4592.
        EXPECT_NEAR(X('A'), x - kHiddenX, 0.01f) << "the old page is pushed out to the other side";
        EXPECT_EQ(Clone('A')->GetTransform().LocalPosition().y, kPageY);
        EXPECT_TRUE(Clone('A')->ActiveSelf());
        Step();
    }
    // 43 smooth-damp steps reach |x| <= 0.01; one more frame ends the slide, one more the request.
    const int frames = StepUntilSwitched();
    // The loop above used three frames, and the first smooth-damp step ran inside Switch. That
    // leaves 42 steps, one frame to end the slide and one to end the request: 44.
    EXPECT_EQ(frames + 3, 44);
    EXPECT_EQ(X('B'), 0.f);
    // A slid out towards negative x but is parked on the positive side, at the switcher's hidden
    // position.
    EXPECT_EQ(X('A'), kHiddenX);
    EXPECT_FALSE(Clone('A')->ActiveSelf());
    EXPECT_FALSE(mBlocker->ActiveSelf());
    EXPECT_EQ(EventLog(), (Events{"B.awake", "A.deact", "B.act", "A.deactAfter", "B.actAfter"}));
    EXPECT_EQ(History(), "AB");
}

TEST_F(PageSwitchScriptTest, BackSlidesFromTheOppositeSideAndEndsOnTheDefaultHiddenPosition)
{
    Open("AB");
    // A page's own hidden position sets the distance; the end position is the switcher's default.
    mPss->SetHiddenPagePosition(Page('B'), Vector3{500.f, kPageY, 0.f});
    EXPECT_TRUE(mPss->Back());
    // Half the distance gives half the first value: 955.5408 / 2 = 477.7704. It is negative
    // because going back enters from the other side. B keeps 500 to the right of A, at 22.2296.
    EXPECT_NEAR(X('A'), -477.7704f, 0.01f);
    EXPECT_NEAR(X('B'), -477.7704f + 500.f, 0.01f);
    StepUntilSwitched();
    EXPECT_EQ(X('A'), 0.f);
    EXPECT_EQ(X('B'), kHiddenX);
    EXPECT_EQ(EventLog(), (Events{"B.deact", "A.act", "B.deactAfter", "A.actAfter"}));
    EXPECT_EQ(History(), "A");
    EXPECT_TRUE(Clone('B')) << "plain Back keeps the clone for later use";
    EXPECT_FALSE(Clone('B')->ActiveSelf());
}

TEST_F(PageSwitchScriptTest, ForcedSwitchPlacesThePagesAtOnce)
{
    Open("A");
    EXPECT_TRUE(mPss->Switch(Page('B'), {}, true)) << "the request still waits one tick for the ended slide";
    EXPECT_EQ(X('B'), 0.f);
    EXPECT_EQ(X('A'), kHiddenX);
    // One frame, against 44 for a full slide from the same distance.
    EXPECT_EQ(StepUntilSwitched(), 1);
    EXPECT_FALSE(Clone('A')->ActiveSelf());
}

TEST_F(PageSwitchScriptTest, RequestsMadeWhileBusyAreServedInArrivalOrder)
{
    Open("A");
    EXPECT_TRUE(mPss->Switch(Page('B')));
    EXPECT_TRUE(mPss->Switch(Page('C')));
    // The counter holds only requests that wait; the running switch to B is not in it.
    EXPECT_EQ(mPss->CorWaitingCounter(), 1);
    // Back picks the page to leave when it is served, not when it is made: the log below shows it
    // leaving C, although B is current now.
    EXPECT_TRUE(mPss->Back());
    EXPECT_EQ(mPss->CorWaitingCounter(), 2);
    EXPECT_FALSE(mPss->IsSwitched());
    // The running switch enters B in the history at once, while the waiting switch to C has not
    // touched it yet.
    EXPECT_EQ(History(), "AB");

    StepUntilSwitched();
    EXPECT_EQ(mPss->CorWaitingCounter(), 0);
    // The same string as before, but reached through ABC: C was pushed and then taken off by Back.
    EXPECT_EQ(History(), "AB");
    // C's clone is made and announced when its request arrives, before it waits.
    EXPECT_EQ(EventLog(),
        (Events{"B.awake", "A.deact", "B.act", "C.awake", "A.deactAfter", "B.actAfter", "B.deact", "C.act",
            "B.deactAfter", "C.actAfter", "C.deact", "B.act", "C.deactAfter", "B.actAfter"}));
}

TEST_F(PageSwitchScriptTest, BackAtTheBottomOfTheStackDoesNothing)
{
    EXPECT_FALSE(mPss->Back());
    Open("A");
    // The remove variant must not destroy the only page when there is nothing below it.
    EXPECT_FALSE(mPss->BackAndRemove());
    Step();
    EXPECT_EQ(History(), "A");
    EXPECT_TRUE(Clone('A'));
    EXPECT_TRUE(mPss->IsSwitched());
}

TEST_F(PageSwitchScriptTest, BackToAndRemoveDestroysEveryPageAboveTheDestination)
{
    Open("ABCD");
    const Ref<GameObject> c = Clone('C');
    const Ref<GameObject> d = Clone('D');
    EXPECT_TRUE(mPss->BackToAndRemove(Page('B')));
    EXPECT_EQ(History(), "AB");
    EXPECT_FALSE(c->ActiveSelf()) << "skipped page is deactivated during the walk";
    // The lookup forgets C at once, while its object lives until the frame's queued destruction.
    // That is why c was fetched before the request.
    EXPECT_FALSE(mPss->GetPageClone(Page('C')));
    Step();
    EXPECT_FALSE(c) << "skipped page is destroyed at once";
    EXPECT_TRUE(d) << "the current page slides out first";
    EXPECT_EQ(EventLog(), (Events{"D.deact", "B.act"}));
    StepUntilSwitched();
    EXPECT_FALSE(d);
    EXPECT_EQ(EventLog(), (Events{"D.deact", "B.act", "D.deactAfter", "B.actAfter"}));
    EXPECT_TRUE(Clone('A'));
    // The previous page is the one last left, even though D is destroyed and out of the history.
    // It is not the page below B in the stack, which would be A.
    EXPECT_EQ(mPss->PreviousPage(), Page('D'));
}

TEST_F(PageSwitchScriptTest, BackToKeepsTheSkippedClonesUnlessTheirFlagsAskForDestruction)
{
    Open("ABCDE");
    mPss->SetBackRemovePage(Page('C'), true);
    EXPECT_TRUE(mPss->BackTo(Page('B')));
    StepUntilSwitched();
    EXPECT_EQ(History(), "AB");
    EXPECT_TRUE(Clone('D'));
    EXPECT_FALSE(Clone('C'));
    EXPECT_TRUE(Clone('E'));
    EXPECT_FALSE(Clone('D')->ActiveSelf());
    EXPECT_FALSE(Clone('E')->ActiveSelf());

    // A kept clone is reused: no second awake.
    EXPECT_TRUE(mPss->Switch(Page('D')));
    StepUntilSwitched();
    // The awake message goes to the clone only, so the template's own counter stays at zero.
    EXPECT_EQ(Page('D')->GetComponent<ProbePageScript>()->AwakeCount, 0);
    EXPECT_EQ(Clone('D')->GetComponent<ProbePageScript>()->AwakeCount, 1);
}

TEST_F(PageSwitchScriptTest, RemoveFlagsDecideWhichLeftPageIsDestroyed)
{
    enum class Flag { NONE, REMOVE, BACK_REMOVE, REMOVE_FROM_HISTORY };
    enum class Leave { SWITCH, SWITCH_AND_REMOVE, BACK, BACK_AND_REMOVE };
    struct Case {
        const char* what;
        Flag flag;
        Leave leave;
        bool destroyed;
        const char* history;
    };
    // The page under test is B, on top of A; a switch goes on to C.
    const Case cases[] = {
        {"plain switch keeps it", Flag::NONE, Leave::SWITCH, false, "ABC"},
        {"switch-and-remove", Flag::NONE, Leave::SWITCH_AND_REMOVE, true, "AC"},
        {"remove flag on switch", Flag::REMOVE, Leave::SWITCH, true, "AC"},
        {"back-remove flag ignored on switch", Flag::BACK_REMOVE, Leave::SWITCH, false, "ABC"},
        {"remove-from-history on switch", Flag::REMOVE_FROM_HISTORY, Leave::SWITCH, false, "AC"},
        {"plain back keeps it", Flag::NONE, Leave::BACK, false, "A"},
        {"back-and-remove", Flag::NONE, Leave::BACK_AND_REMOVE, true, "A"},
        {"remove flag on back", Flag::REMOVE, Leave::BACK, true, "A"},
        {"back-remove flag on back", Flag::BACK_REMOVE, Leave::BACK, true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing every page also drops its flags. Otherwise the remove flag set on B in the
        // third case would still destroy it in the fourth, which expects it kept. The Step carries
        // out the destruction.
        mPss->RemoveAllPages(false);
        Step();
        Open("AB");
        switch (c.flag) {
        case Flag::NONE:
            break;
        case Flag::REMOVE:
            mPss->SetRemovePage(Page('B'), true);
            break;
        case Flag::BACK_REMOVE:
            mPss->SetBackRemovePage(Page('B'), true);
            break;
        case Flag::REMOVE_FROM_HISTORY:
            mPss->SetRemoveFromHistory(Page('B'), true);
            break;
        }
        const Ref<GameObject> b = Clone('B');
        switch (c.leave) {
        case Leave::SWITCH:
            (void)mPss->Switch(Page('C'));
            break;
        case Leave::SWITCH_AND_REMOVE:
            (void)mPss->SwitchAndRemove(Page('C'));
            break;
        case Leave::BACK:
            (void)mPss->Back();
            break;
        case Leave::BACK_AND_REMOVE:
            (void)mPss->BackAndRemove();
            break;
        }
        StepUntilSwitched();
        // One more frame, so that destruction queued when the request ended has been carried out
        // before b is read.
        Step();
        EXPECT_EQ(!b, c.destroyed);
        EXPECT_EQ(History(), c.history);
        if (!c.destroyed) {
            EXPECT_FALSE(b->ActiveSelf());
        }
    }
}

TEST_F(PageSwitchScriptTest, PageRemovedFromHistoryIsSkippedByBack)
{
    Open("A");
    // The flag may be set before B is ever shown. B still enters the stack while it is current,
    // and drops out when C replaces it: A, AB, AC.
    mPss->SetRemoveFromHistory(Page('B'), true);
    Open("BC");
    EXPECT_EQ(History(), "AC");
    EXPECT_TRUE(mPss->Back());
    StepUntilSwitched();
    EXPECT_EQ(History(), "A");
    EXPECT_EQ(EventLog(), (Events{"C.deact", "A.act", "C.deactAfter", "A.actAfter"}));
}

TEST_F(PageSwitchScriptTest, ActiveInBackgroundKeepsALeftPageRunning)
{
    mPss->SetActiveInBackground(Page('B'), true, true);
    ASSERT_TRUE(Clone('B')) << "the clone is made in advance";
    EXPECT_EQ(EventLog(), Events{"B.awake"});
    EXPECT_FALSE(Clone('B')->ActiveSelf()) << "making it does not change its active state";
    Open("ABC");
    EXPECT_TRUE(Clone('B')->ActiveSelf());
    // A was left in the same way without the flag, so it shows the normal outcome.
    EXPECT_FALSE(Clone('A')->ActiveSelf());
    EXPECT_EQ(Clone('B')->GetComponent<ProbePageScript>()->AwakeCount, 1);
}

TEST_F(PageSwitchScriptTest, RefusedPageLeavesPagesAndHistoryUnchanged)
{
    Open("AB");
    // Callbacks are keyed by clone, so C's clone must exist before one can be added, without being
    // shown.
    mPss->InstantiatePage(Page('C'));
    bool readyFlag = false;
    // Reads readyFlag by reference, so the test can change the answer without registering again.
    // The same callback guards C and A, which covers the destinations of all three cases.
    const OnPageSwitchRequestCallback ready([&](PageSwitchScript&) { return readyFlag; });
    mPss->AddPageReadyCallback(Clone('C'), ready);
    mPss->AddPageReadyCallback(Clone('A'), ready);
    EventLog().clear();

    struct Case {
        const char* what;
        std::function<bool()> request;
    };
    const Case cases[] = {
        {"switch", [&] { return mPss->Switch(Page('C')); }},
        {"back", [&] { return mPss->Back(); }},
        {"back to", [&] { return mPss->BackToAndRemove(Page('A')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.request());
        EXPECT_TRUE(mPss->IsPageError());
        EXPECT_TRUE(mPss->IsSwitched());
        Step();
        EXPECT_EQ(History(), "AB");
        // The refusal comes before any page is told anything, so neither page has to undo a
        // callback.
        EXPECT_EQ(EventLog(), Events{});
        EXPECT_TRUE(Clone('B')->ActiveSelf());
        EXPECT_FALSE(Clone('C')->ActiveSelf());
    }

    readyFlag = true;
    EXPECT_TRUE(mPss->Switch(Page('C')));
    // An accepted request clears the error left by the refused ones.
    EXPECT_FALSE(mPss->IsPageError());
    StepUntilSwitched();
    EXPECT_EQ(History(), "ABC");

    // Once the callback is removed nothing refuses.
    readyFlag = false;
    // C's callback stays registered and now answers false, but C is the page being left. Only the
    // destination is asked.
    mPss->RemovePageReadyCallback(Clone('A'), ready);
    EXPECT_TRUE(mPss->BackTo(Page('A')));
    StepUntilSwitched();
    EXPECT_EQ(History(), "A");
}

TEST_F(PageSwitchScriptTest, WaitForCallbacksHoldTheSlideBack)
{
    Open("A");
    mPss->InstantiatePage(Page('B'));
    // True means "keep waiting", so the post-decrement makes the callbacks hold for two and three
    // polls.
    int incomingFrames = 2, outgoingFrames = 3;
    mPss->AddWaitForActivatedPageCallback(
        Clone('B'), OnPageSwitchRequestCallback([&](PageSwitchScript&) { return incomingFrames-- > 0; }));
    mPss->AddWaitForDeactivatedPageCallback(
        Clone('A'), OnPageSwitchRequestCallback([&](PageSwitchScript&) { return outgoingFrames-- > 0; }));
    EXPECT_TRUE(mPss->Switch(Page('B')));
    // The waits run one after the other: 2 + 3 = 5 frames at rest, where waiting side by side
    // would take three. The first poll happens inside Switch, so the fifth Step already makes the
    // first slide move.
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(mBlocker->ActiveSelf());
        EXPECT_EQ(X('B'), kHiddenX);
        EXPECT_EQ(X('A'), 0.f);
        Step();
    }
    EXPECT_NEAR(X('B'), 955.5408f, 0.01f);
}

TEST_F(PageSwitchScriptTest, SetPreviousPageBuildsTheBackPathFromTheBottomUp)
{
    Open("E");
    // Each call inserts its page directly below the current one, so the stack grows from E to AE,
    // ABE, ABCE and ABCDE.
    for (char c : std::string("ABCD"))
        mPss->SetPreviousPage(Page(c));
    EXPECT_EQ(History(), "ABCDE");
    mPss->SetPreviousPage(Page('D'));
    mPss->SetPreviousPage(Page('E'));
    mPss->SetPreviousPage(Ref<GameObject>());
    EXPECT_EQ(History(), "ABCDE") << "the page just below, the current page and none change nothing";
    EXPECT_FALSE(Clone('A')->ActiveSelf());
    EXPECT_EQ(Clone('A')->GetComponent<ProbePageScript>()->AwakeCount, 1);

    // D has never been shown; Back must activate the clone that SetPreviousPage made.
    EXPECT_TRUE(mPss->Back());
    StepUntilSwitched();
    EXPECT_EQ(History(), "ABCD");
    EXPECT_TRUE(Clone('D')->ActiveSelf());
}

TEST_F(PageSwitchScriptTest, SetPreviousPageOnAnEmptyHistoryDoesNothing)
{
    mPss->SetPreviousPage(Page('A'));
    EXPECT_EQ(History(), "");
    EXPECT_FALSE(Clone('A'));
}

TEST_F(PageSwitchScriptTest, StackEditingRemovesPagesAndTheirCallbacks)
{
    struct Case {
        const char* what;
        std::function<void(PageSwitchScript&)> edit;
        const char* history;
        const char* withClone; // pages that still have a clone afterwards
    };
    // RemovePageTo works on the pages between the named one and the current one. Its first flag
    // adds the named page, its second the current page: from ABCD down to B, that leaves ABD, AD
    // with the first, or AB with the second. RemoveFromHistory drops only the entry and keeps the
    // clone.
    const Case cases[] = {
        {"remove page", [&](PageSwitchScript& p) { p.RemovePage(Page('C')); }, "ABD", "ABDE"},
        {"remove unknown page", [&](PageSwitchScript& p) { p.RemovePage(mBlocker); }, "ABCD", "ABCDE"},
        {"remove from history", [&](PageSwitchScript& p) { p.RemoveFromHistory(Page('B')); }, "ACD", "ABCDE"},
        {"remove to B", [&](PageSwitchScript& p) { p.RemovePageTo(Page('B'), false, false); }, "ABD", "ABDE"},
        {"remove to B inclusive", [&](PageSwitchScript& p) { p.RemovePageTo(Page('B'), true, false); }, "AD",
            "ADE"},
        {"remove to B with current", [&](PageSwitchScript& p) { p.RemovePageTo(Page('B'), false, true); },
            "AB", "ABE"},
        {"remove to the current page", [&](PageSwitchScript& p) { p.RemovePageTo(Page('D'), true, true); },
            "ABCD", "ABCDE"},
        {"remove to a page not in the history",
            [&](PageSwitchScript& p) { p.RemovePageTo(Page('E'), true, true); }, "ABCD", "ABCDE"},
        {"remove all in history", [&](PageSwitchScript& p) { p.RemoveAllPages(true); }, "", "E"},
        {"remove all", [&](PageSwitchScript& p) { p.RemoveAllPages(false); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPss->RemoveAllPages(false);
        Step();
        Open("ABCD");
        // E has a clone but no history entry, which separates the two forms of RemoveAllPages:
        // true spares E, false removes it as well.
        mPss->InstantiatePage(Page('E'));
        c.edit(*mPss);
        Step();
        EXPECT_EQ(History(), c.history);
        std::string withClone;
        for (char p : std::string("ABCDE")) {
            if (Clone(p))
                withClone += p;
        }
        EXPECT_EQ(withClone, c.withClone);
    }
}

TEST_F(PageSwitchScriptTest, RemovedPageIsClonedAndAnnouncedAnewWithoutItsOldSettings)
{
    Open("AB");
    mPss->SetRemovePage(Page('B'), true);
    mPss->RemovePage(Page('B'));
    Step();
    EventLog().clear();
    // B is opened and then left for C, the moment at which a surviving remove flag would destroy
    // it.
    Open("BC");
    EXPECT_TRUE(Clone('B')) << "the remove flag went with the page";
    EXPECT_EQ(Clone('B')->GetComponent<ProbePageScript>()->AwakeCount, 1);
}

TEST_F(PageSwitchScriptTest, ACallbackThatThrowsDoesNotBlockLaterRequests)
{
    Open("A");
    mPss->InstantiatePage(Page('B'));
    // Activate callbacks run inside Switch, so the exception must be held there for the following
    // request to be made at all.
    mPss->AddActivatePageCallback(
        Clone('B'), OnPageSwitchCallback([](PageSwitchScript&) { throw std::runtime_error("page failed"); }));
    (void)mPss->Switch(Page('B'));
    (void)mPss->Switch(Page('C'));
    // Stops after 600 frames at most, so a blocked request fails the checks below instead of
    // hanging the test.
    StepUntilSwitched();
    EXPECT_TRUE(mPss->IsSwitched());
    EXPECT_EQ(mPss->CorWaitingCounter(), 0);
    EXPECT_EQ(mPss->CurrentPage(), Page('C'));
}

TEST_F(PageSwitchScriptTest, MainSwitcherIsTheLatestFlaggedAndClearedWhenDestroyed)
{
    Ref<GameObject> second;
    PageSwitchScript* other = nullptr;
    {
        platform::Scene::LoadScope load(mScene);
        second = GameObject::Create("Second");
        other = second->AddComponent<PageSwitchScript>();
        other->MainSwitcherFlag = true;
    }
    // No frame is stepped first: the second switcher has taken over by the time its load scope
    // closes.
    EXPECT_EQ(PageSwitchScript::MainSwitcher(), other);
    // From the next Step on, mPss points to a destroyed component, so nothing after it may use
    // mPss, Clone, History or StepUntilSwitched.
    platform::Destroy(mSwitcherObj);
    Step();
    EXPECT_EQ(PageSwitchScript::MainSwitcher(), other) << "destroying another switcher leaves it";
    platform::Destroy(second);
    Step();
    EXPECT_EQ(PageSwitchScript::MainSwitcher(), nullptr);
}

TEST_F(PageSwitchScriptTest, DestroyingTheSwitcherMidSlideEndsItsRequests)
{
    Open("A");
    (void)mPss->Switch(Page('B'));
    (void)mPss->Switch(Page('C'));
    platform::Destroy(mSwitcherObj);
    // Counts frames instead of calling StepUntilSwitched, which would read the destroyed switcher.
    // Sixty frames outlast the 44 of a slide, so anything still running for the old requests would
    // get its turn.
    Step(60);
    EXPECT_EQ(PageSwitchScript::MainSwitcher(), nullptr);
}

} // namespace
} // namespace kwo
