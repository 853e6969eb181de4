/*
 * Loads the whole prefs table into memory at open and later writes the recorded changes back in
 * one transaction. Open runs TryLoad, and after damage moves the file aside and runs it once more.
 * From then on getters and setters touch only the maps, setters note their keys in mPending, and
 * SaveLocked turns those notes into SQL. A group postpones that write to its outermost EndGroup.
 * The mutex guards maps and connection and is not recursive, so SaveLocked expects it held, while
 * GetInt and GetFloat leave the locking to GetString.
 */
#include "platform/prefs/PrefsStore.h"

#include "platform/base/Log.h"
#include "platform/prefs/DataFolder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

namespace kwo::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)";
constexpr int kBusyTimeoutMs = 5000;

// Owns one prepared statement and finalizes it at the end of its scope. Finalizing null does
// nothing, so a failed prepare needs no special case.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { mRc = sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr); }
    ~Statement() { sqlite3_finalize(mStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return mRc == SQLITE_OK && mStmt; }
    int Rc() const { return mRc; }
    sqlite3_stmt* get() const { return mStmt; }

private:
    sqlite3_stmt* mStmt = nullptr;
    int mRc = SQLITE_OK;
};

// The view points into memory of the statement: it is valid only until the next step, reset or
// finalize, so callers copy what they keep. NULL reads as an empty text.
std::string_view ColumnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

bool BindText(sqlite3_stmt* stmt, int index, std::string_view text)
{
    // A non-null pointer even for "" stores an empty text, not NULL.
    return sqlite3_bind_text(
               stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC)
        == SQLITE_OK;
}

// Decides whether a failure may lead to moving the file aside. An extended code carries its
// primary code in the low byte: 779 & 0xff is 11, SQLITE_CORRUPT. SQLITE_ERROR counts because a
// prefs table without the expected columns fails with it. Busy, permission and I/O errors do not
// count, so a locked file stays where it is.
bool IsDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR
        || primary == SQLITE_FORMAT;
}

std::string UtcStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Creates the file with mode 0600 before SQLite does (it would use the
// umask), and tightens an existing one. SQLite gives its journal the mode of
// the database file. A link is not followed: it would let a save create or
// change a file elsewhere.
bool PrepareFile(const fs::path& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? "it is a symbolic link"
                               : std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // Checks and tightens through the descriptor, so both apply to the very file that was opened.
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
    if (!ok)
        error = "not a private regular file";
    ::close(fd);
    return ok;
}

constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

// A link in place of the database or one of SQLite's side files: the
// journal of a link would be played back into whatever it points to.
std::optional<fs::path> LinkAmong(const fs::path& path)
{
    struct stat info { };
    // lstat looks at the link itself, where stat would report its target. A missing file is no
    // link and passes.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return path;
    for (const char* extra : kSideFiles) {
        const fs::path side = path.string() + extra;
        if (::lstat(side.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return side;
    }
    return std::nullopt;
}

enum class LoadResult { Ok, Damaged, Failed };

// What TryLoad hands to Open. An Ok result may have a null db, when a read-only open found no file
// or no table; otherwise the receiver takes over the connection.
struct Loaded {
    LoadResult result = LoadResult::Failed;
    sqlite3* db = nullptr;
    std::map<std::string, std::string, std::less<>> values;
    std::string error;
    fs::path link;
};

Loaded TryLoad(const fs::path& path, PrefsStore::Access access)
{
    Loaded loaded;
    if (auto link = LinkAmong(path)) {
        loaded.error = link->string() + " is a symbolic link; refusing to use it";
        loaded.link = *link;
        return loaded;
    }
    const bool readOnly = access == PrefsStore::Access::ReadOnly;
    if (readOnly) {
        std::error_code ec;
        // Nothing to read is an empty store for a reader, which must not create the file.
        if (!fs::exists(path, ec)) {
            loaded.result = LoadResult::Ok;
            return loaded;
        }
    } else if (!PrepareFile(path, loaded.error)) {
        return loaded;
    }
    sqlite3* db = nullptr;
    // SQLite's own locking is left out, since the store uses the connection under mMutex. There is
    // no CREATE flag because PrepareFile has already made the file with its mode.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX
        | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still give a handle, which holds the message and has to be closed.
        loaded.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return loaded;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The message is copied before the close that would free it. Statements may still be alive at
    // that point: sqlite3_close_v2 defers the real close until they are finalized. Rows read so
    // far are dropped, so a failed load never gives half a store.
    auto fail = [&](int code) {
        loaded.result = IsDamage(code) ? LoadResult::Damaged : LoadResult::Failed;
        loaded.error = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        loaded.values.clear();
        return std::move(loaded);
    };

    // Opening does not yet read the file's content, so a file that is no database shows itself
    // only here or in the integrity check. That is why these failures go through IsDamage and the
    // open failure above does not.
    rc = sqlite3_exec(db,
        readOnly ? "PRAGMA query_only=1" : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
        nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    {
        Statement check(db, "PRAGMA integrity_check");
        if (!check.Ok())
            return fail(check.Rc());
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW)
            return fail(rc);
        // A sound database gives the single row "ok"; otherwise the first row describes the first
        // problem found.
        if (ColumnText(check.get(), 0) != "ok") {
            loaded.result = LoadResult::Damaged;
            loaded.error = "integrity check: " + std::string(ColumnText(check.get(), 0));
            sqlite3_close_v2(db);
            return loaded;
        }
    }
    if (readOnly) {
        // A file without any table is the empty store a writer would make
        // of it; one with other tables is not ours.
        Statement tables(db, "SELECT count(*), sum(name = 'prefs') FROM sqlite_master WHERE type = 'table'");
        if (!tables.Ok())
            return fail(tables.Rc());
        if ((rc = sqlite3_step(tables.get())) != SQLITE_ROW)
            return fail(rc);
        // Without this return the SELECT below would fail on the missing table and an empty file
        // would be reported as damaged.
        if (sqlite3_column_int(tables.get(), 0) == 0) {
            sqlite3_close_v2(db);
            loaded.result = LoadResult::Ok;
            return loaded;
        }
    } else {
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    {
        Statement select(db, "SELECT key, value FROM prefs");
        if (!select.Ok())
            return fail(select.Rc());
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
            loaded.values.insert_or_assign(
                std::string(ColumnText(select.get(), 0)), std::string(ColumnText(select.get(), 1)));
        // The loop also ends on an error, and only SQLITE_DONE proves that all rows were read.
        if (rc != SQLITE_DONE)
            return fail(rc);
    }
    loaded.result = LoadResult::Ok;
    loaded.db = db;
    return loaded;
}

// Renames the damaged file and its journal files aside. The journal must go
// too: left behind, SQLite would play it back into the new, empty file.
bool MoveAside(const fs::path& path, fs::path& movedTo)
{
    const std::string stamp = UtcStamp();
    std::error_code ec;
    std::string suffix = ".damaged-" + stamp;
    // The stamp counts whole seconds, so a second damaged file within the same one gets "-1", the
    // next "-2". Without this the rename would replace the earlier copy.
    for (int n = 1; fs::exists(path.string() + suffix, ec); ++n)
        suffix = ".damaged-" + stamp + "-" + std::to_string(n);
    movedTo = path.string() + suffix;
    fs::rename(path, movedTo, ec);
    if (ec)
        return false;
    // Side files take the new name plus their own ending, so they still belong to the moved
    // database.
    for (const char* extra : kSideFiles) {
        const fs::path side = path.string() + extra;
        if (fs::exists(side, ec))
            fs::rename(side, movedTo.string() + extra, ec);
    }
    return true;
}

} // namespace

std::shared_ptr<PrefsStore> PrefsStore::Open(const fs::path& dataFolder, OpenReport* report, Access access)
{
    OpenReport local;
    OpenReport& out = report ? *report : local;
    out = OpenReport();
    auto failed = [&out](std::string error) -> std::shared_ptr<PrefsStore> {
        Log::Error("prefs: " + error);
        out.mError = std::move(error);
        return nullptr;
    };
    if (!EnsurePrivateFolder(dataFolder))
        return failed("cannot use data folder " + dataFolder.string());
    const fs::path path = dataFolder / kFileName;
    Loaded loaded = TryLoad(path, access);
    if (loaded.result == LoadResult::Damaged) {
        out.mDamage = loaded.error;
        // A reader must leave the file where it is: moving it is a change,
        // and only a writer holding the folder may make one.
        if (access == Access::ReadOnly)
            return failed(path.string() + " is damaged (" + loaded.error + ")");
        fs::path movedTo;
        if (!MoveAside(path, movedTo))
            return failed(path.string() + " is damaged (" + loaded.error + ") and cannot be moved aside");
        out.mMovedAside = movedTo;
        Log::Error("prefs: " + path.string() + " was damaged (" + loaded.error + "); kept as "
            + movedTo.string() + ", starting empty");
        // Tried only once more: the path is free now, so this normally creates an empty file. If
        // it fails again, even as damaged, the next check gives up.
        loaded = TryLoad(path, access);
    }
    if (loaded.result != LoadResult::Ok) {
        out.mLink = loaded.link;
        return failed("cannot open " + path.string() + ": " + loaded.error);
    }
    std::shared_ptr<PrefsStore> store(new PrefsStore());
    store->mDb = loaded.db;
    store->mPath = path;
    store->mValues = std::move(loaded.values);
    store->mReadOnly = access == Access::ReadOnly;
    return store;
}

std::shared_ptr<PrefsStore> PrefsStore::InMemory()
{
    return std::shared_ptr<PrefsStore>(new PrefsStore());
}

PrefsStore::~PrefsStore()
{
    sqlite3_close_v2(mDb);
}

// A negative time becomes 0, which makes a save fail at once when the file is locked; the upper
// bound keeps the value within SQLite's int.
void PrefsStore::SetBusyTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mMutex);
    if (mDb)
        sqlite3_busy_timeout(mDb, static_cast<int>(std::clamp<int64_t>(timeout.count(), 0, INT32_MAX)));
}

bool PrefsStore::HasKey(std::string_view key) const
{
    std::lock_guard lock(mMutex);
    return mValues.find(key) != mValues.end();
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    return it == mValues.end() ? std::string(defaultValue) : it->second;
}

// All setters end here. Value and pending mark change under one lock, which keeps the rule
// SaveLocked relies on: a key pending as true has an entry in mValues.
void PrefsStore::Set(std::string_view key, std::string value)
{
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end())
        it = mValues.emplace(std::string(key), std::string()).first;
    it->second = std::move(value);
    mPending.insert_or_assign(std::string(key), true);
}

void PrefsStore::SetString(std::string_view key, std::string_view value)
{
    Set(key, std::string(value));
}

void PrefsStore::TakeString(std::string_view key, std::string value)
{
    Set(key, std::move(value));
}

// The whole text must be a number in range: "12" gives 12, while "12x", "" and "99999999999" give
// the default.
int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const
{
    const std::string text = GetString(key);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

void PrefsStore::SetInt(std::string_view key, int32_t value)
{
    Set(key, std::to_string(value));
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const
{
    const std::string text = GetString(key);
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

void PrefsStore::SetFloat(std::string_view key, float value)
{
    char text[64];
    // to_chars writes no terminating zero, so end marks the length.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    Set(key, ec == std::errc() ? std::string(text, end) : std::string("0"));
}

void PrefsStore::DeleteKey(std::string_view key)
{
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    // A key that is not in memory needs no row deleted, so nothing becomes pending.
    if (it == mValues.end())
        return;
    mValues.erase(it);
    mPending.insert_or_assign(std::string(key), false);
}

void PrefsStore::DeleteAll()
{
    std::lock_guard lock(mMutex);
    mValues.clear();
    // Earlier changes are covered by emptying the table. Later ones are noted anew and written
    // after it: DeleteAll, then SetInt("a", 1), saves just "a".
    mPending.clear();
    mPendingDeleteAll = true;
}

bool PrefsStore::Save()
{
    std::lock_guard lock(mMutex);
    // Inside a group the changes wait for its commit.
    if (mGroupDepth > 0)
        return true;
    return SaveLocked();
}

bool PrefsStore::SaveLocked()
{
    // Tested before mDb, because a read-only store without a file has no connection either and
    // would otherwise report its changes as saved.
    if (mReadOnly) {
        if (mPending.empty() && !mPendingDeleteAll)
            return true;
        Log::Error("prefs: save failed: the store was opened read-only");
        return false;
    }
    if (!mDb) {
        // Nothing will ever write these marks, so they are dropped instead of piling up.
        mPending.clear();
        mPendingDeleteAll = false;
        return true;
    }
    if (mPending.empty() && !mPendingDeleteAll)
        return true;

    // IMMEDIATE takes the write lock up front, so waiting for another process happens here, before
    // any change is made.
    if (sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::Error(std::string("prefs: save failed: ") + sqlite3_errmsg(mDb));
        return false;
    }
    bool ok = !mPendingDeleteAll
        || sqlite3_exec(mDb, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        // Both statements are prepared once and reused for each key. The inner scope finalizes
        // them before COMMIT.
        Statement upsert(mDb,
            "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Statement erase(mDb, "DELETE FROM prefs WHERE key = ?1");
        ok = upsert.Ok() && erase.Ok();
        for (auto it = mPending.begin(); ok && it != mPending.end(); ++it) {
            sqlite3_stmt* stmt = it->second ? upsert.get() : erase.get();
            sqlite3_reset(stmt);
            ok = BindText(stmt, 1, it->first);
            // The bound texts lie in mPending and mValues, which cannot change while the mutex is
            // held.
            if (ok && it->second)
                ok = BindText(stmt, 2, mValues.find(it->first)->second);
            ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    if (ok)
        ok = sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        // Logged before ROLLBACK, which would replace the message. The rollback ends the
        // transaction so that a later save can begin one, and the pending marks stay for that
        // save.
        Log::Error(std::string("prefs: save failed: ") + sqlite3_errmsg(mDb));
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    mPending.clear();
    mPendingDeleteAll = false;
    return true;
}

void PrefsStore::BeginGroup()
{
    std::lock_guard lock(mMutex);
    // Only the outermost group copies the state; inner ones just raise the depth.
    if (mGroupDepth++ == 0) {
        mGroupAbandoned = false;
        mGroupStart = Snapshot{mValues, mPending, mPendingDeleteAll};
    }
}

bool PrefsStore::EndGroup(bool commit)
{
    std::lock_guard lock(mMutex);
    if (!commit)
        mGroupAbandoned = true;
    // An inner group writes nothing, so its true does not promise a save. If it ends with false,
    // the outer EndGroup(true) still rolls everything back and returns false.
    if (--mGroupDepth > 0)
        return commit;
    Snapshot start = std::exchange(mGroupStart, Snapshot{});
    if (mGroupAbandoned) {
        // Values and marks go back together, so changes pending before the group remain pending
        // and the group's own vanish.
        mValues = std::move(start.values);
        mPending = std::move(start.pending);
        mPendingDeleteAll = start.pendingDeleteAll;
        return false;
    }
    // If this write fails, the group's changes stay in memory and pending; they are not rolled
    // back.
    return SaveLocked();
}

} // namespace kwo::platform
