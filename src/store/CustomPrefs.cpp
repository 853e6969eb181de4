/*
 * Keeps settings with a text, a float and an int slot in a map that belongs to the current app,
 * and moves them to and from one JSON file. Apart from GetPrefs, the calls that take a key,
 * DeleteAll and Save first ask FileMode: with an empty destination path they go to
 * platform::Prefs, otherwise they work on the map. Setters and deletes then change memory only and
 * reach the disk with the next save. Loading reads the file, checks its shape and refills the map;
 * saving copies the map into a PrefsArray, turns it into JSON and swaps the file in by a rename.
 */
#include "store/CustomPrefs.h"

#include "platform/base/AppContext.h"
#include "platform/data/JsonFields.h"
#include "platform/data/JsonSerializer.h"
#include "platform/prefs/Prefs.h"
#include "util/DebugScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file's text; none when it is missing, a link, not a regular file,
// too large or unreadable.
std::optional<std::string> ReadNoFollow(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the last path component is a link. O_NONBLOCK keeps it
    // from waiting for a writer when the path is a FIFO, which the check below then rejects.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    // Asks the open descriptor, not the path, so the answer is about the very file that is read. A
    // file of exactly kMaxFileBytes is still accepted.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || static_cast<uint64_t>(st.st_size) > CustomPrefs::kMaxFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // The file became shorter after fstat; the resize below cuts off the zero bytes that were
        // not filled.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return text;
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

// Writes text as the whole file at path through a temporary file and a
// rename; the reason when it failed.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view text)
{
    // lstat looks at the name itself, not at what a link points to. A destination that does not
    // exist yet passes, which is the case of the first save.
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return "the destination is a symbolic link";
        if (!S_ISREG(st.st_mode))
            return "the destination is not a regular file";
    }
    // "/a/b.json" gives folder "/a" and the template "/a/.b.json.tmpXXXXXX"; a bare "b.json" uses
    // ".". The temporary file must lie in the same folder, because rename cannot cross file
    // systems.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + name + ".tmpXXXXXX";
    // mkostemp creates the file exclusively (never through a link) with
    // mode 0600.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot create a temporary file: ") + std::strerror(errno);
    // The data must be on the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return std::string("cannot write the temporary file: ") + std::strerror(writeErrno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Kept because unlink may change errno before the message is built.
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        return std::string("cannot replace the file: ") + std::strerror(renameErrno);
    }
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

// The result of Load is dropped on purpose: a file that does not exist yet is no error here. With
// "" the read fails too, so the entries stay in memory while the calls go to the platform store.
void CustomPrefs::SetDestFile(std::string path)
{
    S().msDestFile = std::move(path);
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
    const std::optional<std::string> text = ReadNoFollow(s.msDestFile);
    if (!text)
        return false;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value. This
    // happens before the map is cleared, which is why such a file leaves the entries alone.
    const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded())
        return false;
    // From here on the old entries are gone, even if a later check fails: the text [1] is valid
    // JSON, so it empties the map and returns false.
    s.msPrefsDict.clear();
    const auto items = parsed.is_object() ? parsed.find("mPrefsArray") : parsed.end();
    if (!parsed.is_object() || items == parsed.end() || !items->is_array())
        return false;
    PrefsArray file;
    if (!platform::JsonSerializer::FromJsonOverwrite(*text, file))
        return false;
    for (PrefsItem& item : file.mPrefsArray) {
        // The key is copied first because the item, with its own mKey, is moved into the map. When
        // a key occurs twice in the file, the later item wins.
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
