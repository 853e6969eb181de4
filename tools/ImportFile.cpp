#include "ImportFile.h"

#include "StoreSession.h"
#include "ToolError.h"

#include "store/DeviceList.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kwo::tool {

namespace {

class Fd {
public:
    explicit Fd(int fd)
        : mFd(fd)
    {
    }
    ~Fd()
    {
        if (mFd >= 0) {
            ::close(mFd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

} // namespace

std::string ReadImportFile(const std::string& path)
{
    // Non-blocking, so opening a FIFO without a writer does not hang.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        throw ToolError("Datei nicht lesbar: " + path + " (" + std::strerror(errno) + ")");
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw ToolError("Keine gewöhnliche Datei: " + path);
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxImportBytes) {
        throw ToolError("Datei zu groß: " + path + " (höchstens "
            + std::to_string(kMaxImportBytes / (1024 * 1024)) + " MiB)");
    }
    // One byte more than fstat said, to notice a file that grew since.
    std::string text(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t used = 0;
    while (used < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw ToolError("Datei nicht lesbar: " + path + " (" + std::strerror(errno) + ")");
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    if (used == text.size()) {
        throw ToolError("Datei ändert sich beim Lesen: " + path);
    }
    text.resize(used);
    return text;
}

void CheckImportFieldBounds(const std::string& json)
{
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return;
    }
    const auto list = document.find("mList");
    if (list == document.end() || !list->is_array()) {
        return;
    }
    for (const auto& entry : *list) {
        if (!entry.is_object()) {
            continue;
        }
        for (const auto& [name, value] : entry.items()) {
            if (value.is_string() && value.get_ref<const std::string&>().size() > kMaxImportFieldBytes) {
                throw ToolError("Liste abgelehnt: ein Feld " + name + " ist länger als "
                    + std::to_string(kMaxImportFieldBytes)
                    + " Bytes (kein Label und kein Telefon macht solche)");
            }
        }
    }
}

size_t ImportDeviceList(StoreSession& session, const std::string& json, const std::string& nothingMessage)
{
    // Checked on a throw-away list first: the manager's import saves the
    // list even when nothing arrives, and a damaged list must leave the
    // store exactly as it was. The count is also what gets imported, since
    // entries with the same device id collapse to the last one.
    const size_t count = DeviceList::ImportFromJson(json)->GetDeviceList().size();
    if (count == 0) {
        throw ToolError(nothingMessage);
    }
    if (!session.Devices().ImportDeviceListFromJson(json)) {
        throw ToolError("Import fehlgeschlagen");
    }
    session.StampWatchdog();
    session.Commit();
    return count;
}

} // namespace kwo::tool
