// Shared pieces of the task tests: a fake clock installed per test, a
// recorder of what bodies and callbacks did, and small bodies.
#pragma once

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Time.h"
#include "tasks/CoroutineScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kwo::test {

// An ordered record of events ("A1", "cb:A", ...).
struct Trace {
    std::vector<std::string> events;
    void Add(std::string event) { events.push_back(std::move(event)); }
    std::string Joined() const
    {
        std::string out;
        for (const auto& e : events) {
            if (!out.empty())
                out += ' ';
            out += e;
        }
        return out;
    }
};
using TracePtr = std::shared_ptr<Trace>;

// Records "<name><i>" before each of n empty yields and "<name>end" at the end.
inline CorRunner CountingCoR(TracePtr trace, std::string name, int n)
{
    for (int i = 1; i <= n; ++i) {
        trace->Add(name + std::to_string(i));
        co_yield nullptr;
    }
    trace->Add(name + "end");
}

inline CoroutineBody Counting(TracePtr trace, std::string name, int n)
{
    return CoroutineBody([trace, name, n] { return CountingCoR(trace, name, n); });
}

// Appends "cb:<name>" when a task's finished callbacks run.
inline FinishedCoRCallback TraceCallback(const TracePtr& trace, std::string name)
{
    // The token's address is the callback's identity; the lambda keeps it alive.
    auto token = std::make_shared<char>(0);
    return FinishedCoRCallback(
        trace.get(), token.get(), [trace, name, token](const CorpPtr&) { trace->Add("cb:" + name); });
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mClock = std::make_shared<platform::FakeClock>();
        platform::Clock::Set(mClock);
        platform::Time::Reset();
        mCors = CoroutineScheduler::Create();
        mTrace = std::make_shared<Trace>();
    }
    void TearDown() override
    {
        mCors->Dispose();
        CoroutineScheduler::PauseAll(false);
        CoroutineScheduler::SetPauseAllMask(0);
        platform::Log::SetSink({});
        platform::Time::SetTimeScale(1.f);
        platform::Clock::Set(nullptr);
    }
    void Tick(UpdateType type = UpdateType::NORMAL, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            mCors->Update(type);
    }
    bool IsListed(const CorpPtr& corp) const
    {
        for (const CorpPtr& c : mCors->GetCorpsList()) {
            if (c == corp)
                return true;
        }
        return false;
    }

    std::shared_ptr<platform::FakeClock> mClock;
    CorsPtr mCors;
    TracePtr mTrace;
};

} // namespace kwo::test
