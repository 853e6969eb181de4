// Reads a settings-store file with SQLite itself, not with the store's code,
// so a crash test sees what is really on disk: the integrity check first,
// then every row of the one table. A hot journal left by a kill is rolled
// back by this open, as it would be for the app. A file without the table
// (killed before it was made) reads as no rows.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

namespace kwo::platform::test {

inline bool ReadRawStore(
    const std::filesystem::path& file, std::map<std::string, std::string>& rows, std::string& problem)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = "cannot open";
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK
        || sqlite3_step(stmt) != SQLITE_ROW
        || std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) != "ok") {
        problem = std::string("integrity check: ") + sqlite3_errmsg(db);
        ok = false;
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = std::string(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

} // namespace kwo::platform::test
