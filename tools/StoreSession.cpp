#include "StoreSession.h"

#include "ToolError.h"

#include "platform/base/Clock.h"
#include "platform/prefs/DataFolder.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "store/Crypt.h"
#include "store/SimplifiedLoginSettings.h"

#include <string>

namespace kwo::tool {

namespace {

constexpr const char* kTimeWatchdogKey = "TimeWatchdog";

} // namespace

StoreSession::StoreSession(const std::optional<std::string>& dataDirOption)
{
    const auto folder = platform::ResolveDataFolder(dataDirOption);
    auto store = platform::PrefsStore::Open(folder);
    if (!store) {
        throw ToolError("Speicher in " + folder.string() + " lässt sich nicht öffnen");
    }
    platform::Prefs::Install(std::move(store));
    // The installation's simplified-login settings must be in force before the
    // managers run, so a password stored by the tool matches what the app reads.
    SimplifiedLoginSettings::LoadInstallation(folder);
    mPasswords = std::make_unique<PasswordListManager>();
    mDevices = std::make_unique<DeviceListManager>();
}

StoreSession::~StoreSession()
{
    mDevices.reset();
    mPasswords.reset();
    Crypt::Dispose();
    platform::Prefs::Install(nullptr);
}

void StoreSession::AdminLogin(const platform::SecretString& password)
{
    const auto admin = mPasswords->GetPassword(PasswordType::ADMIN);
    if (!admin) {
        throw ToolError("Kein Administrator-Passwort gesetzt (zuerst kwopin-tool init)");
    }
    if (!admin->IsEqual(password.View())) {
        throw ToolError("Ungültiges Passwort!");
    }
}

void StoreSession::StampWatchdog()
{
    const int64_t now = platform::Clock::Get().UtcNowTicks();
    const std::string stored = platform::Prefs::GetString(kTimeWatchdogKey, "");
    int64_t storedTicks = -1;
    try {
        size_t used = 0;
        storedTicks = std::stoll(stored, &used);
        if (used != stored.size()) {
            storedTicks = -1;
        }
    } catch (...) {
        storedTicks = -1;
    }
    if (storedTicks < now) {
        platform::Prefs::SetString(kTimeWatchdogKey, std::to_string(now));
    }
}

void StoreSession::Commit()
{
    if (!platform::Prefs::Save()) {
        throw ToolError("Speichern fehlgeschlagen");
    }
}

} // namespace kwo::tool
