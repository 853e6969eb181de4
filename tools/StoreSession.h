// The app's store, opened by the service tool as the app opens it.
//
// Resolves the data folder (--data-dir, KWOPIN_DATA_DIR, XDG), locks it
// (exclusively for a command that writes, shared for one that only reads),
// opens the settings store there and creates the two list managers, which
// load their lists. The lock is held until the session ends, so another
// tool command or the app can never save in between this command's load
// and its save. Everything a writing command changes is one transaction:
// Commit() writes it in one SQLite commit, and a command that fails before
// that leaves the file as it was.
//
// AdminLogin checks the administrator password exactly as the login page
// does: a wrong password drops the master cipher and changes nothing.
// The destructor disposes the lists and the master cipher.
#pragma once

#include "platform/base/Secret.h"
#include "platform/prefs/DataFolderLock.h"
#include "platform/prefs/PrefsTransaction.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kwo::tool {

class StoreSession {
public:
    enum class Access { Write, Read };

    // Throws ToolError when the folder is in use, the store cannot be
    // opened (or, read-only, is damaged), or its stored watchdog time lies
    // after the current time.
    StoreSession(const std::optional<std::string>& dataDirOption, Access access);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    PasswordListManager& Passwords() { return *mPasswords; }
    DeviceListManager& Devices() { return *mDevices; }

    // Throws ToolError when no administrator password is set or the
    // password is wrong; afterwards the master cipher is up. A wrong
    // password costs a second before the error, so guessing through the
    // tool is slow.
    void AdminLogin(const platform::SecretString& password);

    // The app's clock watchdog wipes a store whose stored time is missing or
    // not earlier than now. A store written by the tool carries the time of
    // that write, as if the app had run, so the app's first start keeps what
    // the tool provisioned.
    void StampWatchdog();

    // Writes the command's changes in one commit and fails loudly: the
    // lists save themselves but cannot report a failed save.
    void Commit();

    // Where a damaged store was moved when this session opened the folder;
    // empty when it was not.
    const std::filesystem::path& MovedAside() const { return mMovedAside; }

private:
    void RefuseClockBehindStore() const;

    std::unique_ptr<platform::DataFolderLock> mLock;
    std::optional<platform::PrefsTransaction> mTransaction;
    std::unique_ptr<PasswordListManager> mPasswords;
    std::unique_ptr<DeviceListManager> mDevices;
    std::filesystem::path mMovedAside;
};

} // namespace kwo::tool
