// The D-Bus names of BlueZ's objects, shared by the backend that talks to
// org.bluez and the stand-in that serves it in tests and the display
// simulator, so the two cannot come to speak of different interfaces.
#pragma once

namespace kwo::platform::bluez {

inline constexpr const char* kAdapter = "org.bluez.Adapter1";
inline constexpr const char* kDevice = "org.bluez.Device1";
inline constexpr const char* kService = "org.bluez.GattService1";
inline constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";

} // namespace kwo::platform::bluez
