// The persistent key/value settings store: texts under text keys.
//
// Reads and writes work on an in-memory copy; Save() writes what changed
// since the last successful save to the file "prefs.sqlite" in the data
// folder, in one SQLite transaction (rollback journal, synchronous=FULL), so
// a crash or kill at any moment leaves either the previous or the new state,
// never a mix. A failed Save() keeps the changes pending for the next one.
//
// At Open, a file that is not a readable store (not a database, failing the
// integrity check, wrong table) is renamed aside with a UTC time suffix
// ("prefs.sqlite.damaged-20261223T081500Z", never deleted), an error line
// goes to the platform log and the store starts empty. The file (and
// SQLite's journal, which takes its mode) is kept at mode 0600. A read-only
// open changes nothing on disk: it reports a damaged file and gives null.
// The store never follows a symbolic link: a link in place of the file or
// of its journal is refused, so nobody can point a save at another file.
//
// Saves that only make sense together (two passwords and the watchdog time
// of a new store, records re-encrypted under a new key and that key's
// entry) are grouped with PrefsTransaction: inside a group Save() only
// marks, and the group's commit writes everything in one SQLite commit.
//
// Numbers are stored as their text: ints in decimal, floats in the shortest
// form that reads back to the same value. Get of a missing key or of a text
// that is no such number gives the default. All operations may be called
// from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;

namespace kwo::platform {

class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    enum class Access { ReadWrite, ReadOnly };

    // What Open found, for callers that explain it to a person.
    struct OpenReport {
        // Why Open gave null; empty otherwise.
        std::string mError;
        // What was wrong with a damaged file (also when it was moved aside).
        std::string mDamage;
        // Where a damaged file now is; empty when nothing was moved.
        std::filesystem::path mMovedAside;
        // The symbolic link that was refused; empty when none was.
        std::filesystem::path mLink;
    };

    // Null when the folder or file cannot be opened at all (permissions, a
    // lock held too long by another process, a symbolic link), and for a
    // damaged file opened read-only; the reason is logged and, with a
    // report, kept there. A read-only store of a folder without a file is
    // empty, and its Save() fails once anything changed.
    [[nodiscard]] static std::shared_ptr<PrefsStore> Open(const std::filesystem::path& dataFolder,
        OpenReport* report = nullptr, Access access = Access::ReadWrite);
    // A store without a file; Save() succeeds and keeps nothing.
    static std::shared_ptr<PrefsStore> InMemory();

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;
    ~PrefsStore();

    bool HasKey(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    // SetString for a value the caller is done with: a large text is
    // stored without a copy.
    void TakeString(std::string_view key, std::string value);
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    void SetInt(std::string_view key, int32_t value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    [[nodiscard]] bool Save();

    // How long a save waits for another process holding the file's lock
    // before it fails (default 5 s).
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // The file behind the store; empty for an in-memory store.
    const std::filesystem::path& FilePath() const { return mPath; }

private:
    friend class PrefsTransaction;

    PrefsStore() = default;
    void Set(std::string_view key, std::string value);
    bool SaveLocked();
    void BeginGroup();
    [[nodiscard]] bool EndGroup(bool commit);

    struct Snapshot {
        std::map<std::string, std::string, std::less<>> values;
        std::map<std::string, bool, std::less<>> pending;
        bool pendingDeleteAll = false;
    };

    mutable std::mutex mMutex;
    std::map<std::string, std::string, std::less<>> mValues;
    // Keys changed since the last save; true = set, false = deleted.
    std::map<std::string, bool, std::less<>> mPending;
    bool mPendingDeleteAll = false;
    // Open groups; the state before the outermost one, to roll back to.
    int mGroupDepth = 0;
    bool mGroupAbandoned = false;
    Snapshot mGroupStart;
    bool mReadOnly = false;
    sqlite3* mDb = nullptr;
    std::filesystem::path mPath;
};

} // namespace kwo::platform
