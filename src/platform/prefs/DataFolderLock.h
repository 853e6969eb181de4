// One writer per data folder.
//
// Two processes that load the store, change it and save it would each
// overwrite what the other saved in between (a device added by one is gone
// after the other's save; a list read before a key change is saved again
// under the old key). So every process that may write holds an exclusive
// lock on the file "kwopin.lock" in the data folder for as long as it works
// on the store: the app for its whole run, kwopin-tool for a whole command.
// Readers that never save take a shared lock, which only other readers can
// share.
//
// The lock is flock(2) on a file opened without following a link: the
// kernel drops it when the process ends, however it ends, so a killed
// process never leaves a stale lock behind. Acquire never waits.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kwo::platform {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "kwopin.lock";
    // The one line a second writer (or a reader beside a writer) shows.
    static constexpr const char* kBusyMessage = "Der Datenordner wird gerade von kwopin benutzt";

    enum class Mode { Exclusive, Shared };
    enum class Status { Locked, Busy, Failed };

    struct Result {
        Status mStatus = Status::Failed;
        std::unique_ptr<DataFolderLock> mLock;
        // Why the lock file could not be used (Failed only).
        std::string mError;
        // The lock file's place held a symbolic link (Failed only).
        bool mLinkFlag = false;
    };

    static std::filesystem::path FileIn(const std::filesystem::path& dataFolder)
    {
        return dataFolder / kFileName;
    }
    [[nodiscard]] static Result Acquire(const std::filesystem::path& dataFolder, Mode mode);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd)
        : mFd(fd)
    {
    }
    int mFd = -1;
};

} // namespace kwo::platform
