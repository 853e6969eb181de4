// Two programs on one data folder: the one that exits 0 keeps its effect,
// the other fails cleanly with one line, and nothing is lost in between.
#include "ToolFixture.h"

#include "platform/prefs/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace kwo::tool::test {
namespace {

const std::string kBusyLine = std::string("kwopin-tool: ") + platform::DataFolderLock::kBusyMessage + "\n";

class ConcurrentWritersTest : public KwopinToolTest {
protected:
    ToolRunner Runner() const { return ToolRunner(mScratch); }

    // Waits until some process holds the folder's lock, so the next step
    // really meets it. Read from /proc/locks: probing with a lock of our own
    // could itself make the holder fail for an instant.
    static bool WaitUntilHeld(const fs::path& dir)
    {
        const fs::path file = platform::DataFolderLock::FileIn(dir);
        for (int i = 0; i < 1000; ++i) {
            struct stat info { };
            if (stat(file.c_str(), &info) == 0 && IsFlockHeld(info.st_ino)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static bool IsFlockHeld(ino_t inode)
    {
        std::ifstream locks("/proc/locks");
        std::string line;
        const std::string suffix = ":" + std::to_string(inode);
        while (std::getline(locks, line)) {
            std::istringstream fields(line);
            std::string number, kind, advisory, mode, pid, device;
            fields >> number >> kind >> advisory >> mode >> pid >> device;
            if (kind == "FLOCK" && device.size() > suffix.size() && device.ends_with(suffix)) {
                return true;
            }
        }
        return false;
    }

    std::set<std::string> ListedIds(const fs::path& dir)
    {
        std::set<std::string> ids;
        for (const auto& line : Lines(Admin({"list"}, dir).mOut)) {
            ids.insert(line.substr(line.find('\t') + 1, 12));
        }
        return ids;
    }
};

TEST_F(ConcurrentWritersTest, SecondToolCommandFailsCleanlyWhileTheFirstHoldsTheFolder)
{
    const auto dir = InitialisedStore();
    const std::string label = Label("A00000000001", std::string(24, 'n'), "001");
    // Started, but waiting for its password: it holds the folder meanwhile.
    auto holder = Runner().Start(WithDataDir({"add-label"}, dir));
    ASSERT_TRUE(WaitUntilHeld(dir));
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"add-label", Label("A00000000002", std::string(24, 'n'), "002")}, {"list"}, {"export"},
             {"passwd"}}) {
        SCOPED_TRACE(args[0]);
        const auto r = Admin(args, dir, "Neu12345\n");
        EXPECT_EQ(r.mExitCode, 1);
        EXPECT_EQ(r.mErr, kBusyLine);
        EXPECT_TRUE(r.mOut.empty());
    }
    holder.Write(kAdmin + "\n" + label + "\n");
    const auto held = holder.Wait();
    EXPECT_EQ(held.mExitCode, 0) << held.mErr;
    EXPECT_EQ(ListedIds(dir), (std::set<std::string>{"A00000000001"}));

    // Readers share the folder with each other, never with a writer.
    auto reader = Runner().Start(WithDataDir({"list"}, dir));
    ASSERT_TRUE(WaitUntilHeld(dir));
    EXPECT_EQ(Admin({"list"}, dir).mExitCode, 0);
    EXPECT_EQ(Admin({"add-label", Label("A00000000003", std::string(24, 'n'), "003")}, dir).mErr, kBusyLine);
    reader.Write(kAdmin + "\n");
    EXPECT_EQ(reader.Wait().mExitCode, 0);
}

// Many add-labels at once, as scripts start them: before, every one exited
// 0 and printed its device, and all but one device were gone.
TEST_F(ConcurrentWritersTest, ParallelAddLabelsKeepEveryDeviceThatWasReported)
{
    const auto dir = InitialisedStore();
    std::set<std::string> reported;
    int busy = 0;
    constexpr int kRounds = 3;
    constexpr int kAtOnce = 6;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<RunningProcess> running;
        std::vector<std::string> ids;
        for (int i = 0; i < kAtOnce; ++i) {
            running.push_back(Runner().Start(WithDataDir({"add-label"}, dir)));
            ids.push_back("B" + std::to_string(100000000000LL + round * 100 + i).substr(1));
        }
        for (int i = 0; i < kAtOnce; ++i) {
            running[i].Write(kAdmin + "\n" + Label(ids[i], std::string(24, 'n'), "001") + "\n");
        }
        for (int i = 0; i < kAtOnce; ++i) {
            SCOPED_TRACE(ids[i]);
            const auto r = running[i].Wait();
            if (r.mExitCode == 0) {
                reported.insert(ids[i]);
            } else {
                EXPECT_EQ(r.mExitCode, 1);
                EXPECT_EQ(r.mErr, kBusyLine);
                ++busy;
            }
        }
    }
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(ListedIds(dir), reported) << busy << " commands met a busy folder";
}

#ifdef KWOPIN_APP_PATH
TEST_F(ConcurrentWritersTest, ToolAndAppNeverWriteTheFolderAtOnce)
{
    const auto dir = InitialisedStore();
    const auto stampBefore = StoredValue(dir, "TimeWatchdog");
    {
        auto app = Runner().StartProgram(KWOPIN_APP_PATH, {"--headless", "--data-dir", dir.string()});
        ASSERT_TRUE(WaitUntilHeld(dir)) << app.ErrSoFar();
        const auto added = Admin({"add-label", Label("A00000000001", std::string(24, 'n'), "001")}, dir);
        EXPECT_EQ(added.mExitCode, 1);
        EXPECT_EQ(added.mErr, kBusyLine);
        EXPECT_EQ(Admin({"list"}, dir).mErr, kBusyLine);
        app.Signal(SIGTERM);
        const auto ended = app.Wait();
        EXPECT_EQ(ended.mExitCode, 0) << ended.mErr;
    }
    EXPECT_NE(StoredValue(dir, "TimeWatchdog"), stampBefore) << "the app's own saves are kept";

    // The other way round: the app must not start beside a tool command.
    auto tool = Runner().Start(WithDataDir({"add-label"}, dir));
    ASSERT_TRUE(WaitUntilHeld(dir));
    auto app = Runner().StartProgram(KWOPIN_APP_PATH, {"--headless", "--data-dir", dir.string()});
    const auto refused = app.Wait();
    EXPECT_EQ(refused.mExitCode, 1);
    EXPECT_NE(refused.mErr.find(platform::DataFolderLock::kBusyMessage), std::string::npos) << refused.mErr;
    tool.Write(kAdmin + "\n" + Label("A00000000002", std::string(24, 'n'), "002") + "\n");
    const auto added = tool.Wait();
    EXPECT_EQ(added.mExitCode, 0) << added.mErr;
    EXPECT_EQ(ListedIds(dir), (std::set<std::string>{"A00000000002"}));
}

// A full disk at the end of the run: the changes still pending are lost, so
// the app must not exit 0.
TEST_F(ConcurrentWritersTest, AppExitsWithAnErrorWhenItsLastSaveFails)
{
    const auto dir = InitialisedStore();
    StartOptions fullDisk;
    fullDisk.mFileSizeLimit = 0;
    auto app = Runner().StartProgram(KWOPIN_APP_PATH, {"--headless", "--data-dir", dir.string()}, fullDisk);
    ASSERT_TRUE(WaitUntilHeld(dir)) << app.ErrSoFar();
    // The clock watchdog's first pass saves at once; wait until it failed.
    for (int i = 0; i < 500 && app.ErrSoFar().find("save failed") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    app.Signal(SIGTERM);
    const auto ended = app.Wait();
    EXPECT_EQ(ended.mExitCode, 1) << ended.mErr;
    EXPECT_NE(ended.mErr.find("could not be saved"), std::string::npos) << ended.mErr;
}
#endif

} // namespace
} // namespace kwo::tool::test
