/*
 * Takes the folder lock from two sides at once and reads the status that comes back: which pairs
 * of modes may coexist, whether a killed holder frees the folder, and whether a symbolic link at
 * the lock file's path is refused. Every test works on fresh temporary folders. A lock lasts as
 * long as the mLock in its result, so the tests end one by resetting that member or by letting the
 * result go out of scope.
 */
#include "platform/prefs/DataFolderLock.h"

#include "platform/prefs/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace kwo::platform {
namespace {

namespace fs = std::filesystem;
using Mode = DataFolderLock::Mode;
using Status = DataFolderLock::Status;

// flock conflicts between two open files even inside one process, so one
// process can stand for two here.
TEST(DataFolderLockTest, OneWriterOrManyReaders)
{
    test::TempFolder folder;
    const struct {
        const char* name;
        Mode first;
        Mode second;
        Status expected;
    } cases[] = {
        {"writer beside a writer", Mode::Exclusive, Mode::Exclusive, Status::Busy},
        {"reader beside a writer", Mode::Exclusive, Mode::Shared, Status::Busy},
        {"writer beside a reader", Mode::Shared, Mode::Exclusive, Status::Busy},
        {"reader beside a reader", Mode::Shared, Mode::Shared, Status::Locked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = DataFolderLock::Acquire(folder.Path(), c.first);
        ASSERT_EQ(first.mStatus, Status::Locked) << first.mError;
        // The unnamed result dies with this statement, so a shared lock won here is already gone
        // when the next step tries again.
        EXPECT_EQ(DataFolderLock::Acquire(folder.Path(), c.second).mStatus, c.expected);
        first.mLock.reset();
        EXPECT_EQ(DataFolderLock::Acquire(folder.Path(), c.second).mStatus, Status::Locked)
            << "released with its holder";
    }
    struct stat info { };
    ASSERT_EQ(stat((folder.Path() / DataFolderLock::kFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DataFolderLockTest, KilledHolderLeavesNoStaleLock)
{
    test::TempFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = DataFolderLock::Acquire(folder.Path(), Mode::Exclusive);
        const char ok = held.mStatus == Status::Locked ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // The child holds the lock by sleeping until it is killed. It writes its byte first, so
        // the parent's blocking read returns only after Acquire has finished.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    EXPECT_EQ(DataFolderLock::Acquire(folder.Path(), Mode::Shared).mStatus, Status::Busy);
    kill(child, SIGKILL);
    // The kill only sends the signal. The wait returns once the child is gone and its descriptors
    // are closed, so the Acquire below cannot run too early.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DataFolderLock::Acquire(folder.Path(), Mode::Exclusive).mStatus, Status::Locked);
    close(ready[0]);
    close(ready[1]);
}

TEST(DataFolderLockTest, LinkInPlaceOfTheLockFileIsRefused)
{
    test::TempFolder folder;
    test::TempFolder other;
    const fs::path target = other.Path() / "target";
    std::ofstream(target) << "keep";
    // Differs from the 0600 of a real lock file, so a chmod through the link would show at the
    // end.
    chmod(target.c_str(), 0644);
    fs::create_symlink(target, folder.Path() / DataFolderLock::kFileName);
    const auto result = DataFolderLock::Acquire(folder.Path(), Mode::Exclusive);
    EXPECT_EQ(result.mStatus, Status::Failed);
    EXPECT_NE(result.mError.find("symbolic link"), std::string::npos) << result.mError;
    struct stat info { };
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

} // namespace
} // namespace kwo::platform
