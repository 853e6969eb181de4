/*
 * Takes the data folder's lock by opening the lock file, checking it and calling flock on the
 * descriptor. The returned DataFolderLock owns that descriptor, so the lock lasts as long as the
 * object. A Result starts as Failed, and only the flock outcome changes it to Busy or Locked.
 */
#include "platform/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kwo::platform {

DataFolderLock::Result DataFolderLock::Acquire(const std::filesystem::path& dataFolder, Mode mode)
{
    Result result;
    const auto path = FileIn(dataFolder);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.mLinkFlag = errno == ELOOP;
        result.mError = result.mLinkFlag ? path.string() + " is a symbolic link"
                                         : path.string() + ": " + std::strerror(errno);
        return result;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.mError = path.string() + " is not a regular file";
        ::close(fd);
        return result;
    }
    if ((info.st_mode & 077) != 0)
        (void)::fchmod(fd, 0600);
    // LOCK_NB makes a held lock fail with EWOULDBLOCK instead of waiting, which becomes Busy
    // below.
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc = 0;
    while ((rc = ::flock(fd, operation)) != 0 && errno == EINTR) { }
    if (rc != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            result.mStatus = Status::Busy;
            return result;
        }
        result.mError = path.string() + ": " + std::strerror(error);
        return result;
    }
    result.mStatus = Status::Locked;
    result.mLock.reset(new DataFolderLock(fd));
    return result;
}

DataFolderLock::~DataFolderLock()
{
    if (mFd >= 0)
        ::close(mFd);
}

} // namespace kwo::platform
