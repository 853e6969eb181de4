/*
 * Builds a session in stages that rely on each other: folder lock, settings store, clock check, a
 * transaction for writers, login settings, then the list managers. The store is reached through
 * the process-wide Prefs, which the constructor fills and the destructor empties. Commit ends the
 * transaction, so list changes and the watchdog stamp have to come before it.
 */
#include "StoreSession.h"

#include "ToolError.h"

#include "platform/base/Clock.h"
#include "platform/prefs/DataFolder.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "store/Crypt.h"
#include "store/SimplifiedLoginSettings.h"

#include <charconv>
#include <chrono>
#include <string>
#include <thread>

namespace kwo::tool {

namespace {

constexpr const char* kTimeWatchdogKey = "TimeWatchdog";

// The stored watchdog time in ticks, or none when it is absent or no number.
std::optional<int64_t> StoredWatchdogTicks()
{
    const std::string stored = platform::Prefs::GetString(kTimeWatchdogKey, "");
    int64_t ticks = 0;
    const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), ticks);
    // The whole string must be one number: "12x" stops before the x and a value beyond int64_t
    // sets ec, so both count as no stored time.
    if (stored.empty() || ec != std::errc() || end != stored.data() + stored.size()) {
        return std::nullopt;
    }
    return ticks;
}

std::string LinkRefused(const std::filesystem::path& link)
{
    return link.string() + " ist ein symbolischer Link; kwopin folgt keinen Links im Datenordner";
}

std::string OpenFailure(const std::filesystem::path& folder, const platform::PrefsStore::OpenReport& report)
{
    // The specific causes come first; mError is used only when the report names neither a link nor
    // damage.
    if (!report.mLink.empty()) {
        return LinkRefused(report.mLink);
    }
    if (!report.mDamage.empty()) {
        return "Der Speicher " + (folder / platform::PrefsStore::kFileName).string() + " ist beschädigt ("
            + report.mDamage + "); list und export lassen ihn unverändert, ein schreibender Befehl legt ihn "
            + "beiseite";
    }
    return "Speicher in " + folder.string() + " lässt sich nicht öffnen: " + report.mError;
}

} // namespace

StoreSession::StoreSession(const std::optional<std::string>& dataDirOption, Access access)
{
    const auto folder = platform::ResolveDataFolder(dataDirOption);
    auto locked = platform::DataFolderLock::Acquire(folder,
        access == Access::Write ? platform::DataFolderLock::Mode::Exclusive
                                : platform::DataFolderLock::Mode::Shared);
    if (locked.mStatus == platform::DataFolderLock::Status::Busy) {
        throw ToolError(platform::DataFolderLock::kBusyMessage);
    }
    // Tested ahead of the general status check so that the message names the linked file instead
    // of passing on mError.
    if (locked.mLinkFlag) {
        throw ToolError(LinkRefused(platform::DataFolderLock::FileIn(folder)));
    }
    if (locked.mStatus != platform::DataFolderLock::Status::Locked) {
        throw ToolError("Datenordner nicht benutzbar: " + locked.mError);
    }
    // As the first declared member it is destroyed last, so the folder stays locked until the
    // destructor has taken the store out of Prefs.
    mLock = std::move(locked.mLock);

    platform::PrefsStore::OpenReport report;
    auto store = platform::PrefsStore::Open(folder, &report,
        access == Access::Write ? platform::PrefsStore::Access::ReadWrite
                                : platform::PrefsStore::Access::ReadOnly);
    if (!store) {
        throw ToolError(OpenFailure(folder, report));
    }
    mMovedAside = report.mMovedAside;
    platform::Prefs::Install(std::move(store));
    // Reads its value through Prefs, so it can only run once the store is installed.
    RefuseClockBehindStore();
    // Started before the managers exist, so that what they save falls inside it. A read session
    // leaves it empty, which makes Commit throw.
    if (access == Access::Write) {
        mTransaction.emplace();
    }
    // The installation's simplified-login settings must be in force before the
    // managers run, so a password stored by the tool matches what the app reads.
    (void)SimplifiedLoginSettings::LoadInstallation(folder);
    mPasswords = std::make_unique<PasswordListManager>();
    mDevices = std::make_unique<DeviceListManager>();
}

StoreSession::~StoreSession()
{
    // Teardown runs against the order of construction: the managers go while the store is still
    // installed, and the transaction ends before Prefs lets go of the store.
    mDevices.reset();
    mPasswords.reset();
    Crypt::Dispose();
    // Not committed: nothing of this command reaches the file.
    mTransaction.reset();
    platform::Prefs::Install(nullptr);
}

void StoreSession::RefuseClockBehindStore() const
{
    const auto stored = StoredWatchdogTicks();
    // Only a strictly later time is refused: 500 stored with the clock at 500 passes, and so does
    // a store without a readable time.
    if (stored && *stored > platform::Clock::Get().UtcNowTicks()) {
        throw ToolError("Die Uhr steht vor der zuletzt gespeicherten Zeit des Speichers (zurückgestellt?); "
                        "die App löscht beim Start alle Daten. Erst die Uhr richtig stellen");
    }
}

void StoreSession::AdminLogin(const platform::SecretString& password)
{
    const auto admin = mPasswords->GetPassword(PasswordType::ADMIN);
    if (!admin) {
        // A damaged store that was moved aside leaves an empty one in its place, so the missing
        // password needs this explanation instead of the plain one.
        if (!mMovedAside.empty()) {
            throw ToolError("Der Speicher war beschädigt und liegt jetzt unter " + mMovedAside.string()
                + "; der neue Speicher ist leer (zuerst kwopin-tool init)");
        }
        throw ToolError("Kein Administrator-Passwort gesetzt (zuerst kwopin-tool init)");
    }
    if (!admin->IsEqual(password.View())) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        throw ToolError("Ungültiges Passwort!");
    }
}

void StoreSession::StampWatchdog()
{
    const int64_t now = platform::Clock::Get().UtcNowTicks();
    const auto stored = StoredWatchdogTicks();
    // The stamp never moves backwards: with 900 stored and the clock at 800, 900 stays. A missing
    // or unreadable value is replaced.
    if (!stored || *stored < now) {
        platform::Prefs::SetString(kTimeWatchdogKey, std::to_string(now));
    }
}

void StoreSession::Commit()
{
    // Without a transaction, as in a read session or on a second call, this is false and the call
    // throws. The reset below also follows a failed commit, so a session gets one attempt.
    const bool saved = mTransaction && mTransaction->Commit();
    mTransaction.reset();
    if (!saved) {
        throw ToolError("Speichern fehlgeschlagen");
    }
}

} // namespace kwo::tool
