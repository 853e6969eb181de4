/*
 * Checks that state held per application context stays apart, and which context is current at each
 * moment. An open scope on the thread decides first, then the resident context, then the process
 * context. The tests change typed slots, per-app fields or the clock inside scoped blocks and read
 * them back after re-entering. Those that make a context resident rely on its destruction to bring
 * the process context back for the next test.
 */
#include "platform/base/AppContext.h"

#include "platform/base/Clock.h"
#include "platform/base/PerApp.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kwo::platform {
namespace {

struct Counter {
    int value = 0;
};

// Two fields of one type must not share a value.
struct Fields {
    // The second argument is the value a context reads before it writes its own, so b sees 7
    // although a has stored 1. Without it the start value is 0.
    static inline PerApp<int, 7> msFirst;
    static inline PerApp<int> msSecond;
};

TEST(AppContextTest, EachContextKeepsItsOwnSlotsAndFields)
{
    AppContext a;
    AppContext b;
    {
        AppContext::Scope scope(a);
        ++AppContext::Current().Get<Counter>().value;
        Fields::msFirst = 1;
        EXPECT_EQ(Fields::msSecond, 0);
    }
    {
        AppContext::Scope scope(b);
        EXPECT_EQ(AppContext::Current().Get<Counter>().value, 0);
        EXPECT_EQ(Fields::msFirst, 7) << "a fresh context starts at the field's initial value";
        Fields::msSecond = 2;
    }
    AppContext::Scope scope(a);
    EXPECT_EQ(AppContext::Current().Get<Counter>().value, 1);
    EXPECT_EQ(Fields::msFirst, 1);
    EXPECT_EQ(Fields::msSecond, 0);
    EXPECT_EQ(AppContext::Process().Get<Counter>().value, 0);
}

TEST(AppContextTest, ScopesNestAndTheResidentServesOutsideThem)
{
    AppContext a;
    AppContext b;
    EXPECT_TRUE(AppContext::Current().IsProcess());
    a.MakeResident();
    EXPECT_EQ(&AppContext::Current(), &a);
    {
        AppContext::Scope inB(b);
        EXPECT_EQ(&AppContext::Current(), &b);
        {
            AppContext::Scope inA(a);
            EXPECT_EQ(&AppContext::Current(), &a);
        }
        EXPECT_EQ(&AppContext::Current(), &b);
        // Made resident inside a scope: the scope still decides until it ends.
        b.MakeResident();
        EXPECT_EQ(&AppContext::Current(), &b);
    }
    EXPECT_EQ(&AppContext::Current(), &b);
}

TEST(AppContextTest, ADestroyedContextIsNeverCurrent)
{
    auto resident = std::make_unique<AppContext>();
    resident->MakeResident();
    resident.reset();
    EXPECT_TRUE(AppContext::Current().IsProcess());

    // A scope that ends after the context it would go back to is gone.
    auto outer = std::make_unique<AppContext>();
    AppContext inner;
    // An optional lets the scope be ended by hand after its context is gone. Ending innerScope
    // would normally go back to outer, which no longer exists, so the process context takes over,
    // and ending outerScope later must not bring the dead context back.
    std::optional<AppContext::Scope> outerScope;
    outerScope.emplace(*outer);
    {
        AppContext::Scope innerScope(inner);
        outer.reset();
        EXPECT_EQ(&AppContext::Current(), &inner);
    }
    EXPECT_TRUE(AppContext::Current().IsProcess());
    outerScope.reset();
    EXPECT_TRUE(AppContext::Current().IsProcess());
}

struct Journal {
    std::vector<std::string> lines;
};
Journal gJournal;

struct First {
    std::string name = "first";
    ~First() { gJournal.lines.push_back("~First"); }
};
struct Second {
    // Reaches the slot made before it while it goes.
    ~Second() { gJournal.lines.push_back("~Second sees " + AppContext::Current().Get<First>().name); }
};

TEST(AppContextTest, SlotsGoInReverseOrderWithTheirContextCurrent)
{
    gJournal.lines.clear();
    {
        // Declared before the scope, so the scope ends first and the slots are destroyed after it.
        // If the context were not current by then, ~Second would get a fresh First elsewhere and
        // log "first" instead of "mine".
        AppContext context;
        AppContext::Scope scope(context);
        AppContext::Current().Get<First>().name = "mine";
        AppContext::Current().Get<Second>();
        context.MakeResident();
    }
    EXPECT_EQ(gJournal.lines, (std::vector<std::string>{"~Second sees mine", "~First"}));
    EXPECT_TRUE(AppContext::Current().IsProcess());
}

TEST(AppContextTest, OtherThreadsSeeTheProcessContext)
{
    AppContext app;
    AppContext::Scope scope(app);
    app.MakeResident();
    bool process = false;
    // The join comes before process is read, so the two threads never touch it at once.
    std::thread([&] { process = AppContext::Current().IsProcess(); }).join();
    EXPECT_TRUE(process);
}

TEST(AppContextTest, EachAppRunsOnItsOwnClockAndCountsItsOwnFrames)
{
    auto early = std::make_shared<FakeClock>(TicksFromUnixSeconds(1'800'000'000));
    auto late = std::make_shared<FakeClock>(TicksFromUnixSeconds(1'900'000'000));
    auto process = std::make_shared<FakeClock>(TicksFromUnixSeconds(2'000'000'000));
    // Set with no scope open, this lands in the process context, where c finds it later because c
    // never sets a clock.
    Clock::Set(process);
    AppContext a;
    AppContext b;
    AppContext c;
    {
        AppContext::Scope scope(a);
        Clock::Set(early);
        Time::Reset();
        Time::BeginFrame(0.5f);
    }
    {
        AppContext::Scope scope(b);
        Clock::Set(late);
        Time::Reset();
        EXPECT_EQ(Time::UtcNowTicks(), TicksFromUnixSeconds(1'900'000'000));
        EXPECT_EQ(Time::FrameCount(), 0);
    }
    {
        AppContext::Scope scope(a);
        EXPECT_EQ(Time::UtcNowTicks(), TicksFromUnixSeconds(1'800'000'000));
        EXPECT_EQ(Time::FrameCount(), 1);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f);
    }
    {
        AppContext::Scope scope(c);
        EXPECT_EQ(Time::UtcNowTicks(), TicksFromUnixSeconds(2'000'000'000))
            << "no clock of its own: the process's";
    }
    // The process context outlives the test, so its clock is taken out again here, outside the
    // scopes.
    Clock::Set(nullptr);
}

} // namespace
} // namespace kwo::platform
