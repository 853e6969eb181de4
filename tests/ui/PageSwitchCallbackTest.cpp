/*
 * Exercises the two callback lists on their own, without a scene. OnPageSwitchCallback returns
 * nothing, while OnPageSwitchRequestCallback yields an optional bool. Entries are either bound to
 * a handle and a member function or built from a function object. The tests pin down call order,
 * which entry Remove takes, what happens once targets vanish and what a callback may change while
 * it runs.
 */
#include "ui/PageSwitchCallback.h"

#include "ui/PageSwitchScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwo {
namespace {

// Stands in for a scene Ref: Get() returns the target until it is "destroyed".
template <class T> struct FakeHandle {
    // The double pointer lets a test set its own pointer to null after binding, and the copies of
    // the handle already stored in callbacks see the change at once.
    T** slot;
    T* Get() const { return *slot; }
};

struct Listener {
    std::vector<std::string>* log;
    bool answer = true;
    void OnA(PageSwitchScript&) { log->push_back("A"); }
    void OnB(PageSwitchScript&) { log->push_back("B"); }
    bool Ask(PageSwitchScript&)
    {
        log->push_back("ask");
        return answer;
    }
};

// The callbacks under test never touch the switcher they are handed.
PageSwitchScript& NoSwitcher()
{
    static PageSwitchScript pss;
    return pss;
}

TEST(PageSwitchCallbackTest, RunsInOrderTwiceWhenAddedTwiceAndRemovesTheLatestEqualEntry)
{
    std::vector<std::string> log;
    Listener listener{&log};
    Listener* slot = &listener;
    const FakeHandle<Listener> h{&slot};

    OnPageSwitchCallback multi;
    multi.Add(OnPageSwitchCallback::Bind(h, &Listener::OnA));
    multi.Add(OnPageSwitchCallback::Bind(h, &Listener::OnB));
    multi.Add(OnPageSwitchCallback::Bind(h, &Listener::OnA));
    multi.Invoke(NoSwitcher());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A"}));

    log.clear();
    // Each Bind call makes a new object, so equality comes from target and operation. Of A, B, A
    // the last A goes, leaving A, B; taking the first would leave B, A.
    EXPECT_TRUE(multi.Remove(OnPageSwitchCallback::Bind(h, &Listener::OnA)));
    multi.Invoke(NoSwitcher());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));

    // A different operation on the same target, or the same one on another target, is not equal.
    Listener other{&log};
    Listener* otherSlot = &other;
    EXPECT_FALSE(multi.Remove(OnPageSwitchCallback::Bind(FakeHandle<Listener>{&otherSlot}, &Listener::OnA)));
    EXPECT_TRUE(multi.Remove(OnPageSwitchCallback::Bind(h, &Listener::OnB)));
    EXPECT_TRUE(multi.Remove(OnPageSwitchCallback::Bind(h, &Listener::OnA)));
    EXPECT_TRUE(multi.Empty());
}

TEST(PageSwitchCallbackTest, PlainFunctionObjectsKeepTheirIdentityThroughCopies)
{
    int calls = 0;
    const OnPageSwitchCallback first([&](PageSwitchScript&) { ++calls; });
    const OnPageSwitchCallback second([&](PageSwitchScript&) { calls += 10; });
    OnPageSwitchCallback multi;
    multi.Add(first);
    multi.Add(second);
    const OnPageSwitchCallback copyOfFirst = first;
    EXPECT_TRUE(multi.Remove(copyOfFirst));
    EXPECT_FALSE(multi.Remove(copyOfFirst));
    multi.Invoke(NoSwitcher());
    EXPECT_EQ(calls, 10);
}

TEST(PageSwitchCallbackTest, RequestResultIsTheLastCalledAndNoneWhenNothingRan)
{
    std::vector<std::string> log;
    Listener yes{&log, true};
    Listener no{&log, false};
    Listener* yesSlot = &yes;
    Listener* noSlot = &no;

    OnPageSwitchRequestCallback multi;
    EXPECT_FALSE(multi.Invoke(NoSwitcher()).has_value());

    multi.Add(OnPageSwitchRequestCallback::Bind(FakeHandle<Listener>{&yesSlot}, &Listener::Ask));
    multi.Add(OnPageSwitchRequestCallback::Bind(FakeHandle<Listener>{&noSlot}, &Listener::Ask));
    EXPECT_EQ(multi.Invoke(NoSwitcher()), std::optional<bool>(false));

    // A destroyed target is skipped: the answer comes from the one still alive.
    noSlot = nullptr;
    EXPECT_EQ(multi.Invoke(NoSwitcher()), std::optional<bool>(true));
    yesSlot = nullptr;
    EXPECT_FALSE(multi.Invoke(NoSwitcher()).has_value());
    // Two asks with both targets alive, one with a single live target and none with both gone make
    // 3.
    EXPECT_EQ(log.size(), 3u);
}

TEST(PageSwitchCallbackTest, ChangesMadeByACallbackApplyToLaterInvocations)
{
    int calls = 0;
    OnPageSwitchCallback multi;
    OnPageSwitchCallback self;
    // The lambda captures self by reference and runs only after the assignment, so it can remove
    // the entry equal to itself.
    self = OnPageSwitchCallback([&](PageSwitchScript&) {
        ++calls;
        multi.Remove(self);
        multi.Add(OnPageSwitchCallback([&](PageSwitchScript&) { calls += 100; }));
    });
    multi.Add(self);
    multi.Invoke(NoSwitcher());
    EXPECT_EQ(calls, 1);
    // The first round adds 1; the entry added during it runs only now and adds 100. Had it joined
    // the running round, the check above would have seen 101.
    multi.Invoke(NoSwitcher());
    EXPECT_EQ(calls, 101);
}

} // namespace
} // namespace kwo
