// Makes the Bluetooth LE backend an app runs on, from a command-line choice:
//   "sim"            the simulated stack with its PIN display (defaults)
//   "sim:OPTIONS"    the same with faults, see SimulatedBleOptions::Parse
//   "bluez"          the system's BlueZ over D-Bus (the system bus, or
//                    DBUS_SYSTEM_BUS_ADDRESS)
// An empty choice is DefaultChoice(): BlueZ where it is built in, else the
// simulation.
#pragma once

#include "platform/ble/IBleBackend.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo::platform {

class BleBackendFactory {
public:
    // Null, with a one-line reason in error, for a choice that cannot be made.
    [[nodiscard]] static std::shared_ptr<IBleBackend> Make(std::string_view choice, std::string& error);
    static bool HasBlueZ();
    static std::string_view DefaultChoice() { return HasBlueZ() ? "bluez" : "sim"; }
};

} // namespace kwo::platform
