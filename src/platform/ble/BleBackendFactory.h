// Makes the Bluetooth LE backend an app runs on, from a command-line choice:
//   "sim"            the simulated stack with its PIN display (defaults)
//   "sim:OPTIONS"    the same with faults, see SimulatedBleOptions::Parse
//   "bluez"          the system's BlueZ over D-Bus (the system bus, or
//                    DBUS_SYSTEM_BUS_ADDRESS)
// An empty choice is DefaultChoice(): BlueZ where it is built in (on Linux,
// always), else the simulation. Where no BlueZ answers, the default stays
// BlueZ and the send reports that the Bluetooth service is not reachable:
// falling back to the simulation would report a display as written that
// never received anything. The simulation is only ever chosen by name.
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
