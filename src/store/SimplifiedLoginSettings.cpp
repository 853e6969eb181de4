/*
 * Reads the passphrase and salt of an installation from a small JSON file and keeps them, with an
 * availability flag, in the current AppContext. LoadInstallation passes the text from
 * ReadPrivateFile to Parse, then either installs the result or puts the defaults in place and
 * clears the flag. The flag, not the values, tells callers whether the settings may be used; a
 * later Install sets it again.
 */
#include "store/SimplifiedLoginSettings.h"

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kwo {

namespace {

constexpr size_t kMaxFileBytes = 4096;

// Each app has the settings of its own installation (data folder).
struct Installed {
    SimplifiedLoginSettings settings;
    // True from the start, so an app that loads no file works with the defaults.
    bool available = true;
};

SimplifiedLoginSettings& CurrentSettings()
{
    return platform::AppContext::Current().Get<Installed>().settings;
}

bool& Available()
{
    return platform::AppContext::Current().Get<Installed>().available;
}

// The file's text, or none with the reason. Opened without following a
// link and only as a regular file of ours; a loose mode is tightened.
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& path, std::string& reason)
{
    // O_NOFOLLOW makes the open fail with ELOOP on a link, and O_NONBLOCK keeps it from hanging on
    // a FIFO in the file's place. The checks below use the descriptor, not the path, so they judge
    // the same file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return std::nullopt;
    }
    struct stat info { };
    std::optional<std::string> text;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (static_cast<size_t>(info.st_size) > kMaxFileBytes) {
        reason = "larger than 4 KiB";
    } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        // Mode 0644 has the bits 044 for group and others and leads to the fchmod; the file is
        // refused only when that fails.
        reason = std::string("cannot make it private: ") + std::strerror(errno);
    } else {
        // One byte more than allowed, so a file that grew after fstat is noticed: 4097 bytes read
        // means over the limit.
        std::string buffer(kMaxFileBytes + 1, '\0');
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 || static_cast<size_t>(n) > kMaxFileBytes) {
            reason = n < 0 ? std::strerror(errno) : "larger than 4 KiB";
            platform::Wipe(buffer);
        } else {
            buffer.resize(static_cast<size_t>(n));
            text = std::move(buffer);
        }
    }
    ::close(fd);
    return text;
}

} // namespace

SimplifiedLoginSettings::SimplifiedLoginSettings()
    : SimplifiedLoginSettings(mcDefaultPassword, mcDefaultSalt)
{
}

SimplifiedLoginSettings::SimplifiedLoginSettings(std::string_view password, std::string_view salt)
    : mPassword(password)
    , mSalt(salt)
{
}

const SimplifiedLoginSettings& SimplifiedLoginSettings::Current()
{
    return CurrentSettings();
}

void SimplifiedLoginSettings::Install(SimplifiedLoginSettings settings)
{
    CurrentSettings() = std::move(settings);
    Available() = true;
}

bool SimplifiedLoginSettings::IsAvailable()
{
    return Available();
}

std::optional<SimplifiedLoginSettings> SimplifiedLoginSettings::Parse(std::string_view json)
{
    // With exceptions off, broken JSON comes back as a discarded value instead of throwing.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    std::string password(mcDefaultPassword);
    std::string salt(mcDefaultSalt);
    if (auto found = document.find("Password"); found != document.end()) {
        // A member that is present must be a non-empty string; otherwise the whole file is refused
        // instead of quietly mixing in a default.
        if (!found->is_string() || found->get_ref<const std::string&>().empty())
            return std::nullopt;
        password = found->get<std::string>();
    }
    if (auto found = document.find("Salt"); found != document.end()) {
        if (!found->is_string() || found->get_ref<const std::string&>().empty())
            return std::nullopt;
        salt = found->get<std::string>();
    }
    SimplifiedLoginSettings settings(password, salt);
    platform::Wipe(password);
    return settings;
}

bool SimplifiedLoginSettings::LoadInstallation(const std::filesystem::path& dataFolder)
{
    const auto path = dataFolder / mcFileName;
    struct stat info { };
    // lstat does not follow links, so a dangling link counts as a file that is there and is
    // refused later; only a name that does not exist gives the defaults.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        Install(SimplifiedLoginSettings());
        return true;
    }
    // This reason stands when the file was read but Parse refused it; ReadPrivateFile replaces it
    // when it fails itself.
    std::string reason = "damaged";
    auto text = ReadPrivateFile(path, reason);
    auto settings = text ? Parse(*text) : std::nullopt;
    if (text)
        platform::Wipe(*text);
    if (!settings) {
        // Replaces values from an earlier load; SimplifiedLogin checks the flag first and so does
        // not use these defaults.
        CurrentSettings() = SimplifiedLoginSettings();
        Available() = false;
        platform::Log::Error(
            "simplified login unavailable: " + path.string() + " cannot be used (" + reason + ")");
        return false;
    }
    Install(std::move(*settings));
    return true;
}

} // namespace kwo
