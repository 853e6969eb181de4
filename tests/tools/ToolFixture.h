// Shared set-up of the kwopin-tool tests: the real binary on real data
// folders, passwords on stdin, and raw SQLite reads that do not depend on the
// store code under test.
#pragma once

#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kwo::tool::test {

namespace fs = std::filesystem;

inline const std::string kAdmin = "Geheim123";
inline const std::string kUser = "4711";
inline const std::string kPasswords = kAdmin + "\n" + kUser + "\n";
inline const std::string kKey = "00112233445566778899aabbccddeeff";

inline std::string Label(const std::string& deviceId, const std::string& name24, const std::string& place3,
    const std::string& key = kKey)
{
    return "kwomz7" + deviceId + name24 + place3 + key;
}

// The raw stored text under a key, read with SQLite directly so the check
// does not depend on the store code under test.
inline std::optional<std::string> StoredValue(const fs::path& dataDir, const std::string& key)
{
    sqlite3* db = nullptr;
    const auto file = dataDir / "prefs.sqlite";
    if (!fs::exists(file) || sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::string> value;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Writes a raw value with SQLite directly: damage and odd states the tool
// itself would never write.
inline void StoreRawValue(const fs::path& dataDir, const std::string& key, const std::string& value)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((dataDir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?, ?)", -1, &stmt, nullptr),
        SQLITE_OK);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Each test gets its own folder. Setting passwords costs three scrypt runs,
// so an initialised store is made once and copied for the tests that need one.
class KwopinToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/kwopin-tool-seed-XXXXXX";
        msSeed = fs::path(mkdtemp(pattern));
        ToolRunner runner(msSeed);
        const auto r = runner.Run({"init", "--data-dir", (msSeed / "data").string()}, kPasswords);
        ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    }
    static void TearDownTestSuite() { fs::remove_all(msSeed); }

    void SetUp() override
    {
        char pattern[] = "/tmp/kwopin-tool-test-XXXXXX";
        mScratch = fs::path(mkdtemp(pattern));
        mData = mScratch / "data";
    }
    void TearDown() override { fs::remove_all(mScratch); }

    // A data folder that already holds both passwords.
    fs::path InitialisedStore(const std::string& name = "data")
    {
        const auto dir = mScratch / name;
        fs::copy(msSeed / "data", dir, fs::copy_options::recursive);
        return dir;
    }

    ToolResult Tool(const std::vector<std::string>& args, const std::string& stdinText = "",
        const std::map<std::string, std::string>& env = {})
    {
        return ToolRunner(mScratch).Run(args, stdinText, env);
    }
    // The command on `dir`, with the administrator password (and any
    // further lines) on stdin.
    ToolResult Admin(
        const std::vector<std::string>& args, const fs::path& dir, const std::string& moreStdin = "")
    {
        return Tool(WithDataDir(args, dir), kAdmin + "\n" + moreStdin);
    }
    static std::vector<std::string> WithDataDir(std::vector<std::string> args, const fs::path& dir)
    {
        args.push_back("--data-dir");
        args.push_back(dir.string());
        return args;
    }

    static void ExpectOneLineError(const ToolResult& r)
    {
        EXPECT_EQ(r.mExitCode, 1);
        EXPECT_EQ(Lines(r.mErr).size(), 1u) << r.mErr;
        EXPECT_TRUE(r.mOut.empty()) << r.mOut;
    }

    static inline fs::path msSeed;
    fs::path mScratch;
    fs::path mData;
};

} // namespace kwo::tool::test
