// The app's store, opened by the service tool as the app opens it.
//
// Resolves the data folder (--data-dir, KWOPIN_DATA_DIR, XDG), opens the
// settings store there and creates the two list managers, which load their
// lists. AdminLogin checks the administrator password exactly as the login
// page does: a wrong password drops the master cipher and changes nothing.
// The destructor disposes the lists and the master cipher.
#pragma once

#include "platform/base/Secret.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"

#include <memory>
#include <optional>
#include <string>

namespace kwo::tool {

class StoreSession {
public:
    explicit StoreSession(const std::optional<std::string>& dataDirOption);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    PasswordListManager& Passwords() { return *mPasswords; }
    DeviceListManager& Devices() { return *mDevices; }

    // Throws ToolError when no administrator password is set or the
    // password is wrong; afterwards the master cipher is up.
    void AdminLogin(const platform::SecretString& password);

    // The app's clock watchdog wipes a store whose stored time is missing or
    // not earlier than now. A store written by the tool carries the time of
    // that write, as if the app had run, so the app's first start keeps what
    // the tool provisioned. A stored time ahead of the clock is left alone:
    // that is a clock set back, which the app must see.
    void StampWatchdog();

    // Writes what is still pending and fails loudly: the lists save
    // themselves but cannot report a failed save.
    void Commit();

private:
    std::unique_ptr<PasswordListManager> mPasswords;
    std::unique_ptr<DeviceListManager> mDevices;
};

} // namespace kwo::tool
