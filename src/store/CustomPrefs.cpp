#include "store/CustomPrefs.h"

#include "platform/base/AppContext.h"
#include "platform/data/JsonFields.h"
#include "platform/data/JsonSerializer.h"
#include "platform/device/File.h"
#include "platform/prefs/Prefs.h"
#include "util/DebugScript.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

namespace kwo {

void PrefsItem::Fields(platform::JsonFields& f)
{
    f("mKey", mKey);
    f("mString", mString);
    f("mFloat", mFloat);
    f("mInt", mInt);
}

void PrefsArray::Fields(platform::JsonFields& f)
{
    // This name must match the one Load looks up before it hands the text to the serializer.
    f("mPrefsArray", mPrefsArray);
}

namespace {

using platform::Prefs;

// std::less<> lets the map be searched with a string_view without building a string. The map is
// ordered, so a saved file lists its entries by key.
struct State {
    std::string msDestFile;
    std::map<std::string, PrefsItem, std::less<>> msPrefsDict;
};
State& S()
{
    return platform::AppContext::Current().Get<State>();
}
bool FileMode()
{
    return !S().msDestFile.empty();
}

// Finds the entry or adds one with "", 0 and 0 in its slots. The key is stored in the item too,
// because the file is a plain list of items and Load rebuilds the map from their mKey.
PrefsItem& Entry(std::string_view key)
{
    auto& dict = S().msPrefsDict;
    auto it = dict.find(key);
    if (it == dict.end()) {
        it = dict.emplace(std::string(key), PrefsItem{}).first;
        it->second.mKey = std::string(key);
    }
    return it->second;
}

// A single write may take only part of the text, so this goes on from where the last one stopped.
// A result of 0 counts as a failure, otherwise the loop could run forever.
bool WriteAll(int fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder and the name of a destination path.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts SplitPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A save's temporary file is ".NAME.tmp" and mkostemp's six characters;
// while the save runs it holds an exclusive lock on it.
std::string TempPrefix(const std::string& name)
{
    return "." + name + ".tmp";
}
constexpr size_t kTempSuffixLength = 6;

bool IsTempName(std::string_view entry, std::string_view prefix)
{
    if (entry.size() != prefix.size() + kTempSuffixLength || !entry.starts_with(prefix))
        return false;
    for (const char c : entry.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Removes the temporary files that saves of this destination killed
// part-way left behind. Only what a save makes goes: a regular file of this
// user under a temporary's name, not linked elsewhere, that no running
// save holds locked (a save of another app on the same file, in this
// process or another). Links are never followed, a name that is no
// temporary's is never touched.
void RemoveStaleTemps(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    const std::string prefix = TempPrefix(parts.name);
    const int dirFd = ::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (IsTempName(entry->d_name, prefix))
            stale.emplace_back(entry->d_name);
    for (const std::string& name : stale) {
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened { };
        struct stat named { };
        // The lock tells a live save from a dead one; the second look makes
        // sure the name still is the file that was locked (a save that just
        // renamed it into place has made it the destination).
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && opened.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new temporary file beside the destination, locked; -1 on failure with
// errno set. A clean-up of another app may remove a file between its
// creation and the lock: then it is made anew.
int CreateLockedTemp(const PathParts& parts, std::string& temp)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = parts.folder + "/" + TempPrefix(parts.name) + std::string(kTempSuffixLength, 'X');
        // mkostemp creates the file exclusively (never through a link) with
        // mode 0600.
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st { };
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Writes text as the whole file at path through a temporary file and a
// rename; the reason when it failed.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view text)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return "the destination is a symbolic link";
        if (!S_ISREG(st.st_mode))
            return "the destination is not a regular file";
    }
    RemoveStaleTemps(path);
    const PathParts parts = SplitPath(path);
    const std::string& folder = parts.folder;
    std::string temp;
    const int fd = CreateLockedTemp(parts, temp);
    if (fd < 0)
        return std::string("cannot create a temporary file: ") + std::strerror(errno);
    // The lock is held until the rename: closed before it, the file would
    // look like a dead save's to a clean-up.
    const auto fail = [&](const char* what, int error) {
        ::unlink(temp.c_str());
        ::close(fd);
        return std::string(what) + std::strerror(error);
    };
    if (!WriteAll(fd, text) || ::fsync(fd) != 0)
        return fail("cannot write the temporary file: ", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace the file: ", errno);
    // Written and synced already: a close cannot lose the new file.
    ::close(fd);
    // The rename itself is on the disk only once the folder is.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

} // namespace

const std::string& CustomPrefs::DestFile()
{
    return S().msDestFile;
}

void CustomPrefs::SetDestFile(std::string path)
{
    S().msDestFile = std::move(path);
    if (!S().msDestFile.empty())
        RemoveStaleTemps(S().msDestFile);
    (void)Load();
}

bool CustomPrefs::HasKey(std::string_view key)
{
    if (!FileMode())
        return Prefs::HasKey(key);
    return S().msPrefsDict.contains(key);
}

void CustomPrefs::DeleteKey(std::string_view key)
{
    if (!FileMode())
        return Prefs::DeleteKey(key);
    auto& dict = S().msPrefsDict;
    if (auto it = dict.find(key); it != dict.end())
        dict.erase(it);
}

void CustomPrefs::DeleteAll()
{
    if (!FileMode())
        return Prefs::DeleteAll();
    S().msPrefsDict.clear();
}

// Looks in the map whatever the mode. The pointer leads into the map, so it must not be used after
// the entry is deleted or after Load or DeleteAll.
const PrefsItem* CustomPrefs::GetPrefs(std::string_view key)
{
    auto& dict = S().msPrefsDict;
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

std::string CustomPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    if (!FileMode())
        return Prefs::GetString(key, defaultValue);
    const PrefsItem* item = GetPrefs(key);
    // The default is used only when the key has no entry at all: after SetInt("level", 3),
    // GetString("level", "x") gives "", not "x".
    return item ? item->mString : std::string(defaultValue);
}

int32_t CustomPrefs::GetInt(std::string_view key, int32_t defaultValue)
{
    if (!FileMode())
        return Prefs::GetInt(key, defaultValue);
    const PrefsItem* item = GetPrefs(key);
    return item ? item->mInt : defaultValue;
}

float CustomPrefs::GetFloat(std::string_view key, float defaultValue)
{
    if (!FileMode())
        return Prefs::GetFloat(key, defaultValue);
    const PrefsItem* item = GetPrefs(key);
    return item ? item->mFloat : defaultValue;
}

void CustomPrefs::SetString(std::string_view key, std::string_view value)
{
    if (!FileMode())
        return Prefs::SetString(key, value);
    Entry(key).mString = std::string(value);
}

void CustomPrefs::SetInt(std::string_view key, int32_t value)
{
    if (!FileMode())
        return Prefs::SetInt(key, value);
    Entry(key).mInt = value;
}

void CustomPrefs::SetFloat(std::string_view key, float value)
{
    if (!FileMode())
        return Prefs::SetFloat(key, value);
    Entry(key).mFloat = value;
}

bool CustomPrefs::Save(bool /*flushFlag*/)
{
    if (!FileMode())
        return Prefs::Save();
    return SaveToFile();
}

bool CustomPrefs::Load()
{
    State& s = S();
    const std::optional<std::string> text
        = platform::File::ReadAllText(s.msDestFile, kMaxFileBytes, platform::File::Links::REFUSE);
    if (!text)
        return false;
    const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded())
        return false;
    s.msPrefsDict.clear();
    const auto items = parsed.is_object() ? parsed.find("mPrefsArray") : parsed.end();
    if (!parsed.is_object() || items == parsed.end() || !items->is_array())
        return false;
    PrefsArray file;
    if (!platform::JsonSerializer::FromJsonOverwrite(*text, file))
        return false;
    for (PrefsItem& item : file.mPrefsArray) {
        std::string key = item.mKey;
        s.msPrefsDict.insert_or_assign(std::move(key), std::move(item));
    }
    return true;
}

bool CustomPrefs::SaveToFile()
{
    State& s = S();
    PrefsArray file;
    file.mPrefsArray.reserve(s.msPrefsDict.size());
    for (const auto& [key, item] : s.msPrefsDict)
        file.mPrefsArray.push_back(item);
    const std::string text = platform::JsonSerializer::ToJson(file);
    // Save gets here only with a path set, but SaveToFile can also be called directly.
    if (s.msDestFile.empty()) {
        DebugScript::LogError("Saving the preferences failed: no destination file is set");
        return false;
    }
    if (const std::optional<std::string> error = ReplaceFile(s.msDestFile, text)) {
        DebugScript::LogError("Saving the preferences to " + s.msDestFile + " failed:", *error);
        return false;
    }
    return true;
}

} // namespace kwo
