/*
 * Works out which folder the app keeps its data in and makes sure it exists for the user alone.
 * DataDirFromArgs extracts the command line choice, which ResolveDataFolder takes as its first
 * candidate before the environment and the home folder. The winner is made absolute, then
 * EnsurePrivateFolder creates or tightens it.
 */
#include "platform/prefs/DataFolder.h"

#include "platform/base/Log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace kwo::platform {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty text counts as unset, so HOME="" falls through to the password
// database.
std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> HomeFolder()
{
    if (auto home = Env("HOME"))
        return fs::path(*home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A return of 0 alone does not mean an entry was found: result stays null for an unknown user.
    // The strings of entry live in buffer, so the path is copied out before it goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir
        && *result->pw_dir)
        return fs::path(result->pw_dir);
    return std::nullopt;
}

fs::path Absolute(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal();
}

} // namespace

bool EnsurePrivateFolder(const fs::path& folder)
{
    // Create each missing level ourselves: create_directories would use the
    // umask's mode, which usually lets others read.
    fs::path current;
    // For /a/b this tries /, /a and /a/b in turn; levels that are already there pass through
    // EEXIST.
    for (const fs::path& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what a plain file of that name gives, so the type is checked here.
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

fs::path ResolveDataFolder(const std::optional<std::string>& cliDataDir)
{
    fs::path folder;
    if (cliDataDir && !cliDataDir->empty()) {
        folder = *cliDataDir;
    } else if (auto env = Env("KWOPIN_DATA_DIR")) {
        folder = *env;
    } else if (auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        folder = fs::path(*xdg) / "kwopin";
    } else if (auto home = HomeFolder()) {
        folder = *home / ".local" / "share" / "kwopin";
    } else {
        folder = "kwopin-data";
        Log::Warning("data folder: no home folder, using ./kwopin-data");
    }
    folder = Absolute(folder);
    if (!EnsurePrivateFolder(folder))
        Log::Error("data folder: cannot create or protect " + folder.string() + ": " + std::strerror(errno));
    return folder;
}

std::optional<std::string> DataDirFromArgs(int argc, const char* const* argv)
{
    constexpr std::string_view kFlag = "--data-dir";
    std::optional<std::string> result;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == kFlag) {
            if (i + 1 < argc && argv[i + 1] && *argv[i + 1]) {
                result = argv[i + 1];
                // Skips the value, so it is not read as an option itself.
                ++i;
            }
        } else if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size()) == kFlag
            && arg[kFlag.size()] == '=') {
            if (arg.size() > kFlag.size() + 1)
                result = std::string(arg.substr(kFlag.size() + 1));
        }
    }
    return result;
}

} // namespace kwo::platform
