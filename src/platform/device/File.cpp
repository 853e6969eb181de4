#include "platform/device/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kwo::platform {

namespace {
template <class Buffer>
std::optional<Buffer> ReadAll(const std::string& path, uint64_t maxBytes, File::Links links)
{
    // O_NONBLOCK keeps open() of a FIFO from waiting for a writer; fstat on
    // the opened descriptor then decides, so the file cannot be swapped in
    // between a check and the read.
    const int noFollow = links == File::Links::REFUSE ? O_NOFOLLOW : 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Buffer out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break; // shrank while reading: keep what is there
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return out;
}
} // namespace

std::optional<std::vector<uint8_t>> File::ReadAllBytes(
    const std::string& path, uint64_t maxBytes, Links links)
{
    return ReadAll<std::vector<uint8_t>>(path, maxBytes, links);
}

std::optional<std::string> File::ReadAllText(const std::string& path, uint64_t maxBytes, Links links)
{
    return ReadAll<std::string>(path, maxBytes, links);
}

} // namespace kwo::platform
