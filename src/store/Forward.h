// Declarations of the store's classes, for headers that only pass them on.
#pragma once

#include <cstdint>

namespace kwo {

class AesManager;
class Crypt;
class Device;
class DeviceList;
class DeviceListManager;
class ExportedData;
class ExportedList;
class Password;
class PasswordList;
class PasswordListManager;
class PlaceNrCollator;
class SimplifiedLogin;
class SimplifiedLoginSettings;
enum class PasswordType : int32_t;

} // namespace kwo
