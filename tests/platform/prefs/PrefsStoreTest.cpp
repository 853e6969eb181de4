#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsTransaction.h"

#include "platform/base/Log.h"
#include "platform/prefs/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <map>
#include <vector>

namespace kwo::platform {
namespace {

namespace fs = std::filesystem;

// Reads the file behind the store with SQLite directly, so the tests see
// what is on disk and not the store's in-memory copy.
std::map<std::string, std::string> OnDisk(const fs::path& file)
{
    // Comes back empty when the file or the table cannot be read, so an empty map does not prove
    // that an empty table exists.
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Keys and values may hold zero bytes, so the length comes from SQLite and not
                // from the terminator.
                rows[std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                    sqlite3_column_bytes(stmt, 0))]
                    = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                        sqlite3_column_bytes(stmt, 1));
            }
        }
        // Finalizing a null statement does nothing, so this also serves a failed prepare. It must
        // come before the close, which SQLite refuses while a statement is open.
        sqlite3_finalize(stmt);
    }
    // SQLite can hand out a handle even when opening fails, so the close stands outside the check.
    sqlite3_close(db);
    return rows;
}

// Collects log lines while it lives. The sink holds a pointer to this object, so the destructor
// must take the sink out before the lines are destroyed.
struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> lines;
    LogCapture()
    {
        Log::SetSink([this](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
    }
    ~LogCapture() { Log::SetSink({}); }
};

struct PrefsStoreTest : ::testing::Test {
    test::TempFolder folder;
    fs::path File() const { return folder.Path() / PrefsStore::kFileName; }
    std::shared_ptr<PrefsStore> Open()
    {
        // A fatal assertion needs a function returning void, so a failure is only recorded here
        // and the caller still gets the null pointer.
        auto store = PrefsStore::Open(folder.Path());
        EXPECT_TRUE(store);
        return store;
    }
    // Finds the copies set aside by their name prefix. The order is whatever the directory
    // iteration gives, so tests with more than one copy look at the count only.
    std::vector<fs::path> DamagedFiles() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            if (entry.path().filename().string().starts_with("prefs.sqlite.damaged-"))
                found.push_back(entry.path());
        }
        return found;
    }
};

TEST_F(PrefsStoreTest, ReopenSeesSavedValuesButNotUnsavedOnes)
{
    {
        auto store = Open();
        store->SetString("MZ7CGDeviceList", "{\"mPrefsKey\":\"MZ7CGDeviceList\"}");
        store->SetString("TimeWatchdog", "639000000000000000");
        store->SetString("dropped", "x");
        ASSERT_TRUE(store->Save());
        // The key is already in the file by now, so the second save has to remove a row and not
        // merely skip one.
        store->DeleteKey("dropped");
        ASSERT_TRUE(store->Save());
        store->SetString("unsaved", "lost");
        store->SetString("TimeWatchdog", "changed");
    }
    // The first store went out of scope with two changes unsaved, and closing it must not write
    // them. TimeWatchdog therefore reads as its saved number and not as "changed".
    auto store = Open();
    EXPECT_EQ(store->GetString("MZ7CGDeviceList"), "{\"mPrefsKey\":\"MZ7CGDeviceList\"}");
    EXPECT_EQ(store->GetString("TimeWatchdog"), "639000000000000000");
    EXPECT_FALSE(store->HasKey("dropped"));
    EXPECT_FALSE(store->HasKey("unsaved"));
    EXPECT_EQ(store->GetString("unsaved", "default"), "default");
}

TEST_F(PrefsStoreTest, StoresTextsExactly)
{
    // The explicit lengths keep the embedded zero byte: "nul", zero, "key" is 3 + 1 + 3 = 7.
    // Without them the string would end after "nul".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SimplifiedPassword", "q83v5YlQ+/4=\n"},
        {"empty", ""},
        {"Spielger\xC3\xA4te \xF0\x9F\x8E\xB0",
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC"},
        {"", "empty key"},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"'; DROP TABLE prefs; --", "\" OR 1=1"},
        {"not utf8 \xFF", "\xC3\x28"},
        {"long", std::string(300000, 'z')},
    };
    {
        auto store = Open();
        for (const auto& [key, value] : cases)
            store->SetString(key, value);
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    const auto disk = OnDisk(File());
    // An equal count shows that no two keys fell together, for example the empty key with another
    // one or a key cut at its zero byte.
    EXPECT_EQ(disk.size(), cases.size());
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store->HasKey(key));
        EXPECT_EQ(store->GetString(key), value);
        ASSERT_TRUE(disk.count(key));
        EXPECT_EQ(disk.at(key), value);
    }
}

TEST_F(PrefsStoreTest, NumbersAreStoredAsTextAndRoundTrip)
{
    // Chosen for the edges: 3.4028235e38 is the largest float, -1e-38 is below the normal range,
    // and a third has no finite decimal form. The comparison after reopening is exact, so the text
    // must carry enough digits.
    const float floats[] = {0.1f, -1e-38f, 3.4028235e38f, 1.0f / 3.0f, 0.0f};
    const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    {
        auto store = Open();
        for (size_t i = 0; i < std::size(floats); ++i)
            store->SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i)
            store->SetInt("i" + std::to_string(i), ints[i]);
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(store->GetFloat("f" + std::to_string(i)), floats[i]);
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store->GetInt("i" + std::to_string(i)), ints[i]);
    EXPECT_EQ(OnDisk(File()).at("i1"), "-1");
    EXPECT_EQ(OnDisk(File()).at("f0"), "0.1");
}

TEST_F(PrefsStoreTest, NumbersFallBackToTheDefaultOnOtherTexts)
{
    auto store = PrefsStore::InMemory();
    // A number counts only if the whole text is one: "12abc" must not read as 12, nor "1.5" as 1.
    // 99999999999 is well formed but exceeds the int32 maximum of 2147483647, and it too gives the
    // default.
    const char* texts[] = {"", "12abc", " 12", "1.5", "99999999999", "abc"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        store->SetString("n", text);
        EXPECT_EQ(store->GetInt("n", -7), -7);
    }
    store->SetString("n", "1.5x");
    EXPECT_EQ(store->GetFloat("n", 2.5f), 2.5f);
    EXPECT_EQ(store->GetInt("missing", 42), 42);
    EXPECT_EQ(store->GetFloat("missing", 0.25f), 0.25f);
}

TEST_F(PrefsStoreTest, DeleteAllReachesTheFileOnlyOnSave)
{
    {
        auto store = Open();
        store->SetString("a", "1");
        store->SetString("b", "2");
        ASSERT_TRUE(store->Save());
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        // The store already looks empty while both rows are still in the file. The next save must
        // then remove a and b as well as add c.
        EXPECT_EQ(OnDisk(File()).size(), 2u);
        store->SetString("c", "3");
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(OnDisk(File()), (std::map<std::string, std::string>{{"c", "3"}}));
}

TEST_F(PrefsStoreTest, SaveIsOneTransactionAndAFailedSaveKeepsChangesPending)
{
    auto store = Open();
    // Limits how long the blocked save waits for the lock, so the test fails it quickly.
    store->SetBusyTimeout(std::chrono::milliseconds(50));
    store->SetString("a", "old");
    ASSERT_TRUE(store->Save());

    // Another connection holding the write lock makes the save fail.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &blocker), SQLITE_OK);
    sqlite3_busy_timeout(blocker, 0);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetString("a", "new");
    store->SetString("b", "added");
    LogCapture log;
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(log.lines.empty());
    // The lock goes before the file is read, because an exclusive transaction can shut out readers
    // too, and OnDisk would then return an empty map.
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);

    EXPECT_EQ(OnDisk(File()), (std::map<std::string, std::string>{{"a", "old"}}));
    EXPECT_EQ(store->GetString("a"), "new");
    // Nothing was set again since the failed save, so this one can only write what stayed pending:
    // the new a and the added b.
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(OnDisk(File()), (std::map<std::string, std::string>{{"a", "new"}, {"b", "added"}}));
}

TEST_F(PrefsStoreTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // None means the bytes of the case are written as they stand. The other two start from a real
    // store file, which is then spoiled.
    enum class Damage { None, CutOff, ScribbledPage };
    struct Case {
        const char* name;
        std::string bytes;
        Damage damage;
    };
    const Case cases[] = {
        {"plain text", "this is not a database at all, just some text\n", Damage::None},
        {"json", "{\"MZ7CGDeviceList\":\"x\"}", Damage::None},
        {"cut-off database", "", Damage::CutOff},
        {"scribbled page", "", Damage::ScribbledPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Clears what the previous case left, so that exactly one damaged copy can be expected
        // below and the real store is built from nothing.
        for (const auto& p : DamagedFiles())
            fs::remove(p, ec);
        fs::remove(File(), ec);
        std::string bytes = c.bytes;
        if (c.damage != Damage::None) {
            auto store = Open();
            // 200 values of 500 bytes make about 100,000 bytes, well past the three pages of 4096
            // that the scribbling needs.
            for (int i = 0; i < 200; ++i)
                store->SetString("key" + std::to_string(i), std::string(500, 'v'));
            ASSERT_TRUE(store->Save());
            // Closes the store before its file is read and overwritten, so no connection is open
            // on bytes that change beneath it.
            store.reset();
            std::ifstream in(File(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            if (c.damage == Damage::CutOff) {
                bytes.resize(bytes.size() / 2);
            } else {
                // A valid file header over a page whose b-tree header is
                // garbage: opening works, only the integrity check can tell.
                ASSERT_GT(bytes.size(), 3u * 4096);
                // Byte 8192 begins the third page when pages are 4096 bytes long. Twelve bytes
                // cover the longest b-tree page header in SQLite's format; a leaf page uses eight.
                for (size_t i = 2 * 4096; i < 2 * 4096 + 12; ++i)
                    bytes[i] = static_cast<char>(0x5A);
            }
        }
        {
            std::ofstream out(File(), std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        LogCapture log;
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->HasKey("key0"));
        // One damaged file must give one error line, not a line for every check that failed on it.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, LogLevel::Error);

        const auto damaged = DamagedFiles();
        ASSERT_EQ(damaged.size(), 1u);
        std::ifstream in(damaged[0], std::ios::binary);
        // The copy must match byte for byte, so whatever is still readable in it can be recovered
        // later.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
        // prefs.sqlite.damaged-YYYYMMDDTHHMMSSZ
        EXPECT_EQ(damaged[0].filename().string().size(), std::string("prefs.sqlite.damaged-").size() + 16);

        store->SetString("after", "works");
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(OnDisk(File()).at("after"), "works");
    }
}

TEST_F(PrefsStoreTest, JournalOfADamagedFileGoesAsideWithIt)
{
    // Left in place, the journal would be played back into the new store.
    std::ofstream(File(), std::ios::trunc) << "garbage";
    const fs::path journal = folder.Path() / "prefs.sqlite-journal";
    std::ofstream(journal, std::ios::trunc) << "stale journal";
    LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store);
    // Checked before the first save, since a save may create and delete a journal of its own under
    // this name.
    EXPECT_FALSE(fs::exists(journal));
    store->SetString("a", "b");
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(OnDisk(File()).at("a"), "b");
}

TEST_F(PrefsStoreTest, SecondDamageDoesNotOverwriteTheFirstCopy)
{
    for (int i = 0; i < 2; ++i) {
        // Both rounds usually fall within the same second, so the time stamp alone would give both
        // copies one name. The second must get a different name and not replace the first.
        std::ofstream(File(), std::ios::trunc) << "garbage " << i;
        LogCapture log;
        ASSERT_TRUE(Open());
    }
    EXPECT_EQ(DamagedFiles().size(), 2u);
}

TEST_F(PrefsStoreTest, FileIsPrivate)
{
    {
        auto store = Open();
        store->SetString("a", "b");
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(test::ModeOf(File()), 0600u);
    chmod(File().c_str(), 0644);
    ASSERT_TRUE(Open());
    EXPECT_EQ(test::ModeOf(File()), 0600u);
    EXPECT_EQ(test::ModeOf(folder.Path()), 0700u);
}

using Rows = std::map<std::string, std::string>;

// Saves that belong together must reach the file as one commit: a kill
// between two of them would leave a state that is neither old nor new.
TEST_F(PrefsStoreTest, TransactionWritesItsSavesInOneCommitOrNotAtAll)
{
    auto store = Open();
    store->SetString("kept", "1");
    ASSERT_TRUE(store->Save());
    {
        // While the group is open, a Save inside it returns true without touching the file. The
        // two saves and the deletion of "kept" reach the disk together at Commit.
        PrefsTransaction group(store);
        store->SetString("a", "1");
        EXPECT_TRUE(store->Save());
        store->DeleteKey("kept");
        store->SetString("b", "2");
        EXPECT_TRUE(store->Save());
        EXPECT_EQ(OnDisk(File()), (Rows{{"kept", "1"}})) << "nothing is written before the commit";
        EXPECT_TRUE(group.Commit());
        EXPECT_FALSE(group.Commit()) << "a second commit does nothing";
    }
    EXPECT_EQ(OnDisk(File()), (Rows{{"a", "1"}, {"b", "2"}}));

    {
        // Abandoned: neither the file nor the in-memory values keep the
        // half-done change, so no later save writes it either.
        PrefsTransaction group(store);
        store->SetString("a", "changed");
        // Also marks rows for deletion that are already in the file. The save after the block
        // would wipe a and b if the abandoned group left any of that pending.
        store->DeleteAll();
        store->SetString("c", "3");
        EXPECT_TRUE(store->Save());
    }
    EXPECT_EQ(store->GetString("a"), "1");
    EXPECT_FALSE(store->HasKey("c"));
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(OnDisk(File()), (Rows{{"a", "1"}, {"b", "2"}}));
}

TEST_F(PrefsStoreTest, NestedTransactionsCommitOnceAndAnAbandonedInnerOneUndoesAll)
{
    auto store = Open();
    {
        PrefsTransaction outer(store);
        {
            PrefsTransaction inner(store);
            store->SetString("inner", "1");
            // Succeeds but writes nothing yet, since an outer group is still open. The value waits
            // for the outer commit.
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(OnDisk(File()), Rows{}) << "only the outermost commit writes";
        store->SetString("outer", "2");
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(OnDisk(File()), (Rows{{"inner", "1"}, {"outer", "2"}}));
    {
        PrefsTransaction outer(store);
        store->SetString("outer", "changed");
        {
            PrefsTransaction inner(store);
            store->SetString("inner", "changed");
        }
        // The inner group ended without a commit, so the outer one can no longer succeed, and its
        // own change to "outer" is undone too. Otherwise half of a change could reach the file.
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(store->GetString("outer"), "2");
    EXPECT_EQ(OnDisk(File()), (Rows{{"inner", "1"}, {"outer", "2"}}));
}

TEST_F(PrefsStoreTest, FailedCommitKeepsTheGroupPendingForTheNextSave)
{
    auto store = Open();
    store->SetBusyTimeout(std::chrono::milliseconds(50));
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        PrefsTransaction group(store);
        store->SetString("a", "1");
        store->SetString("b", "2");
        // A failed commit differs from an abandoned group: the changes are not rolled back when
        // the group ends but stay pending, so the plain Save after the lock is gone writes both
        // keys.
        EXPECT_FALSE(group.Commit());
        EXPECT_FALSE(log.lines.empty());
    }
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(OnDisk(File()), (Rows{{"a", "1"}, {"b", "2"}}));
}

// A reader must not change the folder: it neither creates a file nor moves
// a damaged one (only a writer holding the folder may).
TEST_F(PrefsStoreTest, ReadOnlyOpenChangesNothingOnDisk)
{
    PrefsStore::OpenReport report;
    // A missing file is no error for a reader: it gets an empty store that accepts changes in
    // memory, and only Save refuses.
    auto empty = PrefsStore::Open(folder.Path(), &report, PrefsStore::Access::ReadOnly);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(fs::exists(File()));
    empty->SetString("a", "1");
    LogCapture log;
    EXPECT_FALSE(empty->Save()) << "a read-only store cannot save";
    EXPECT_FALSE(fs::exists(File()));

    {
        auto store = Open();
        store->SetString("a", "1");
        ASSERT_TRUE(store->Save());
    }
    auto reader = PrefsStore::Open(folder.Path(), &report, PrefsStore::Access::ReadOnly);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetString("a"), "1");

    const std::string garbage(4096, 'x');
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << garbage;
    // A damaged file gives a reader no store at all. The report names the damage but no new place,
    // because nothing was moved.
    EXPECT_FALSE(PrefsStore::Open(folder.Path(), &report, PrefsStore::Access::ReadOnly));
    EXPECT_FALSE(report.mDamage.empty());
    EXPECT_TRUE(report.mMovedAside.empty());
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_EQ(fs::file_size(File()), garbage.size());

    // A writer moves it aside and says where to.
    ASSERT_TRUE(PrefsStore::Open(folder.Path(), &report));
    ASSERT_EQ(DamagedFiles().size(), 1u);
    // The same report object is used again, so the path it holds now comes from the writer's open.
    EXPECT_EQ(report.mMovedAside, DamagedFiles()[0]);
}

// A link in place of the store or its journal would let a save create,
// chmod or write a file elsewhere (another program's database, say).
TEST_F(PrefsStoreTest, SymbolicLinksInPlaceOfTheStoreAreRefused)
{
    test::TempFolder other;
    const fs::path foreign = other.Path() / "foreign.sqlite";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    chmod(foreign.c_str(), 0644);
    const auto size = fs::file_size(foreign);
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-journal"}) {
        for (auto access : {PrefsStore::Access::ReadWrite, PrefsStore::Access::ReadOnly}) {
            SCOPED_TRACE(name);
            if (std::string(name) != "prefs.sqlite") {
                auto store = Open();
                store->SetString("a", "1");
                ASSERT_TRUE(store->Save());
            }
            fs::create_symlink(foreign, folder.Path() / name);
            LogCapture log;
            PrefsStore::OpenReport report;
            EXPECT_FALSE(PrefsStore::Open(folder.Path(), &report, access));
            EXPECT_EQ(report.mLink, folder.Path() / name);
            EXPECT_EQ(fs::file_size(foreign), size);
            EXPECT_EQ(test::ModeOf(foreign), 0644u);
            fs::remove(folder.Path() / name);
            fs::remove(File());
        }
    }
}

TEST(PrefsStoreOpenTest, FailsCleanlyWhereNothingCanBeWritten)
{
    LogCapture log;
    // The proc file system lets no one create a folder, not even root, so this fails whoever runs
    // the test.
    EXPECT_FALSE(PrefsStore::Open("/proc/kwopin-cannot-exist"));
    EXPECT_FALSE(log.lines.empty());
}

TEST(PrefsTest, FacadeServesAnInMemoryStoreUntilOneIsInstalled)
{
    // The facade is global, so the test starts and ends by installing null, which puts an
    // in-memory store in place. Its Save succeeds and its file path is empty.
    Prefs::Install(nullptr);
    Prefs::SetString("k", "v");
    EXPECT_TRUE(Prefs::HasKey("k"));
    EXPECT_TRUE(Prefs::Save());
    EXPECT_TRUE(Prefs::Store()->FilePath().empty());

    test::TempFolder folder;
    auto store = PrefsStore::Open(folder.Path());
    ASSERT_TRUE(store);
    Prefs::Install(store);
    // Installing a store replaces the one before without carrying values over, so k is gone.
    EXPECT_FALSE(Prefs::HasKey("k"));
    Prefs::SetInt("n", 5);
    Prefs::SetFloat("f", 0.5f);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(OnDisk(folder.Path() / PrefsStore::kFileName),
        (std::map<std::string, std::string>{{"f", "0.5"}, {"n", "5"}}));
    Prefs::DeleteKey("n");
    EXPECT_EQ(Prefs::GetInt("n", -1), -1);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("f"));
    Prefs::Install(nullptr);
    // After null is installed the facade must have let go of the file's store and serve another
    // one.
    EXPECT_NE(Prefs::Store(), store);
}

} // namespace
} // namespace kwo::platform
