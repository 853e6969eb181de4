/*
 * Checks the start, stop and restart of a worker thread with a subclass that counts its runs and
 * loops until told to quit, or throws at once. The counters are atomic because worker and test
 * both use them.
 */
#include "platform/base/Log.h"
#include "tasks/ABaseThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace kwo::test {
namespace {

class Spinner : public ABaseThread {
public:
    // Stops here, while the members the worker uses still exist.
    ~Spinner() override { Stop(); }
    std::atomic<int> mLoops{0};
    std::atomic<int> mRuns{0};
    bool mThrowFlag = false;

protected:
    void WorkerThread() override
    {
        ++mRuns;
        if (mThrowFlag)
            throw std::runtime_error("worker failed");
        while (!IsQuit()) {
            ++mLoops;
            std::this_thread::yield();
        }
    }
};

TEST(BaseThreadTest, StopWithoutAWorkerReturnsAtOnce)
{
    Spinner s;
    s.Stop();
    EXPECT_FALSE(s.IsAlive());
    EXPECT_TRUE(s.IsQuit());
}

TEST(BaseThreadTest, RunsUntilStoppedAndCanRunAgain)
{
    Spinner s;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        s.Start(run == 1 ? ABaseThread::ThreadPriority::BELOW_NORMAL : ABaseThread::ThreadPriority::HIGHEST);
        EXPECT_FALSE(s.IsQuit());
        EXPECT_TRUE(s.IsAlive());
        s.Start(); // alive: no second worker
        // The worker must be in its loop before Stop(), so that this run is surely counted.
        while (s.mLoops.load() == 0)
            std::this_thread::yield();
        s.Stop();
        EXPECT_FALSE(s.IsAlive());
        EXPECT_EQ(s.mRuns.load(), run);
        s.mLoops = 0;
    }
}

TEST(BaseThreadTest, ExceptionInWorkerIsLoggedNotFatal)
{
    std::vector<std::string> errors;
    platform::Log::SetSink([&](platform::LogLevel, std::string_view line) { errors.emplace_back(line); });
    Spinner s;
    s.mThrowFlag = true;
    s.Start();
    // Waits for the exception to end the worker before Stop() is called.
    while (s.IsAlive())
        std::this_thread::yield();
    s.Stop();
    // The sink refers to the local `errors`, so it must be removed before the test returns.
    platform::Log::SetSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("worker failed"), std::string::npos);
}

} // namespace
} // namespace kwo::test
