// Runtime permissions as the phone grants them. On the desktop every
// permission is granted unless a setting (or the --deny-permission NAME
// flag) denies it, so the start-up permission loop can be exercised.
// Request() returns at once, as the phone's dialog does; the answer is seen
// by a later Has(). With SetGrantOnRequest(true) a request grants a denied
// permission, as a user tapping "allow" would. Each app (AppContext) is its
// own phone with its own grants.
#pragma once

#include <string>
#include <string_view>

namespace kwo::platform {

class Permissions {
public:
    static inline constexpr std::string_view kCamera = "android.permission.CAMERA";
    static inline constexpr std::string_view kFineLocation = "android.permission.ACCESS_FINE_LOCATION";
    static inline constexpr std::string_view kBluetoothScan = "android.permission.BLUETOOTH_SCAN";

    static bool Has(std::string_view name);
    static void Request(std::string_view name);

    // Settings.
    static void Deny(std::string_view name);
    static void Grant(std::string_view name);
    static void SetGrantOnRequest(bool grant);
    // Requests made for that permission since the last Reset (tests).
    static int RequestCount(std::string_view name);
    // Everything granted, counters cleared, grant-on-request off.
    static void Reset();
};

} // namespace kwo::platform
