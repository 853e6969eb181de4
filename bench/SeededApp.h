// An app's data as earlier runs left it, for the benchmarks that run the
// whole main scene: the harness's settings store opened and installed (the
// integrity check passing), both passwords and the devices stored, and the
// last clock check half a minute ago, so the app boots to the
// administrator login as it does on a phone in use.
#pragma once

#include "app/scene/MainSceneBuilder.h"
#include "platform/base/Clock.h"
#include "platform/harness/Harness.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "session/IntegrityCheck.h"
#include "session/TimeWatchdogScript.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"
#include "ui/PageSwitchScript.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwo::bench {

inline constexpr const char* kAdminPassword = "Werk5tatt2026";
inline constexpr const char* kUserPassword = "2580";

// The store, which the caller keeps for as long as its app runs. The
// devices are made once the passwords are stored: a device encrypts its
// fields as it is made, with the master cipher that the passwords set up.
inline std::shared_ptr<platform::PrefsStore> OpenSeededStore(
    platform::Harness& harness, const std::function<std::vector<std::shared_ptr<Device>>()>& makeDevices)
{
    IntegrityCheck::SetProbe([] { return std::optional<std::string>(); });
    auto store = platform::PrefsStore::Open(harness.DataFolder());
    if (!store)
        throw std::runtime_error("no settings store in " + harness.DataFolder());
    platform::Prefs::Install(store);
    harness.App().SetPersistentDataPath(harness.DataFolder());
    {
        PasswordListManager passwords;
        if (!passwords.AddPassword(PasswordType::ADMIN, kAdminPassword)
            || !passwords.AddPassword(PasswordType::USER, kUserPassword))
            throw std::runtime_error("cannot store the passwords");
        DeviceListManager list;
        list.List().AddDevices(makeDevices());
        list.List().Save();
    }
    Crypt::Dispose();
    platform::Prefs::SetString(TimeWatchdogScript::mcTimeWatchdogKey,
        std::to_string(harness.Clock().UtcNowTicks() - 30 * platform::kTicksPerSecond));
    if (!platform::Prefs::Save())
        throw std::runtime_error("cannot save the settings store");
    return store;
}

// Frames until the page switcher has shown its page, and two more.
inline void SettleSwitcher(platform::Harness& harness, const MainScene& scene)
{
    for (int i = 0; i < 600 && !scene.Switcher->IsSwitched(); ++i)
        harness.Step();
    harness.Step(2);
}

} // namespace kwo::bench
