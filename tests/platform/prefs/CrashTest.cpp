#include "platform/prefs/PrefsStore.h"

#include "platform/prefs/CrashContent.h"
#include "platform/prefs/RawStoreReader.h"
#include "platform/prefs/TempFolder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

namespace kwo::platform {
namespace {

namespace fs = std::filesystem;

int KillCount()
{
    if (const char* text = std::getenv("KWO_CRASH_KILLS"))
        return std::max(1, std::atoi(text));
    return 200;
}

// Waits at most `limit` for one 8-byte report; false at the end of the pipe
// or on time-out.
bool ReadReport(int fd, int64_t& generation, std::chrono::milliseconds limit)
{
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
        return false;
    return read(fd, &generation, sizeof generation) == sizeof generation;
}

// The child saves in a loop; it is killed at random moments, before it even
// opened the store, between saves or inside one. After every kill the file
// must hold exactly the last save the child saw return, or the one it was
// inside of, and never a mix of the two.
//
// How long a start or a save takes depends on the build and on the load of
// the machine (a sanitizer build on a busy machine can take longer to start
// than any fixed delay), so the kill moment is taken relative to the child's
// own progress: after 0, 1 or 2 reported saves, then a random part of the
// time a start or a save has been seen to take.
TEST(PrefsCrashTest, KillAtAnyMomentLeavesTheLastOrTheNextSave)
{
    using std::chrono::microseconds;
    using Clock = std::chrono::steady_clock;
    // A child that reports nothing for this long is stuck, not slow.
    constexpr auto kReportLimit = std::chrono::milliseconds(60000);
    test::TempFolder folder;
    const fs::path file = folder.Path() / PrefsStore::kFileName;
    std::mt19937 rng(std::random_device{}());
    std::uniform_real_distribution<double> part(0.0, 1.25);
    // First guesses, replaced by what the child is seen to take.
    microseconds startTime(25000);
    microseconds saveTime(10000);
    auto adapt = [](microseconds& estimate, Clock::duration seen) {
        estimate = (3 * estimate + std::chrono::duration_cast<microseconds>(seen)) / 4;
    };

    int64_t onDisk = 0;
    int64_t totalSaves = 0;
    int killedAfterCommit = 0;
    int killedInsideTransaction = 0;
    const int kills = KillCount();
    for (int run = 0; run < kills; ++run) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const auto started = Clock::now();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execl(KWO_PREFS_CRASH_CHILD, KWO_PREFS_CRASH_CHILD, folder.Path().c_str(), fd.c_str(),
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);

        int64_t lastReturned = onDisk;
        int64_t generation = 0;
        const int savesBeforeKill = run % 3;
        auto lastReport = started;
        bool reported = true;
        for (int save = 0; save < savesBeforeKill && reported; ++save) {
            reported = ReadReport(pipeFds[0], generation, kReportLimit);
            const auto now = Clock::now();
            if (reported) {
                adapt(save == 0 ? startTime : saveTime, now - lastReport);
                lastReport = now;
                lastReturned = generation;
                ++totalSaves;
            }
        }
        const microseconds window = savesBeforeKill == 0 ? startTime : saveTime;
        if (reported)
            std::this_thread::sleep_for(std::chrono::duration_cast<microseconds>(window * part(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, exit code " << WEXITSTATUS(status);
        ASSERT_TRUE(reported) << "child reported no save within " << kReportLimit.count() << " ms";

        while (read(pipeFds[0], &generation, sizeof generation) == sizeof generation) {
            lastReturned = generation;
            ++totalSaves;
        }
        close(pipeFds[0]);

        SCOPED_TRACE("run " + std::to_string(run) + ", last returned save " + std::to_string(lastReturned));
        std::error_code ec;
        if (fs::exists(folder.Path() / "prefs.sqlite-journal", ec))
            ++killedInsideTransaction;
        std::map<std::string, std::string> rows;
        std::string problem;
        if (fs::exists(file)) {
            ASSERT_TRUE(test::ReadRawStore(file, rows, problem)) << problem;
        }
        const std::string gen = rows.count("gen") ? rows["gen"] : "0";
        onDisk = std::stoll(gen);
        ASSERT_TRUE(onDisk == lastReturned || onDisk == lastReturned + 1) << "store holds generation " << gen;
        ASSERT_EQ(rows, test::CrashContent(onDisk)) << "store mixes generations";
        if (onDisk == lastReturned + 1)
            ++killedAfterCommit;
    }
    // A run that never saved or never hit a save half-way proves nothing.
    EXPECT_GT(totalSaves, 0);
    EXPECT_GT(killedAfterCommit + killedInsideTransaction, 0);
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.damaged-")) << entry.path();
    std::printf("kills %d, saves %lld, inside a transaction %d, after commit before the report %d"
                ", start %lld us, save %lld us\n",
        kills, static_cast<long long>(totalSaves), killedInsideTransaction, killedAfterCommit,
        static_cast<long long>(startTime.count()), static_cast<long long>(saveTime.count()));
}

} // namespace
} // namespace kwo::platform
