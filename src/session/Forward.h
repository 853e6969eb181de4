// Declarations of the session controller's types, so headers can name them
// without pulling in their definitions.
#pragma once

namespace kwo {

class DeviceListManagerScript;
class IntegrityCheck;
class MainScript;
class PasswordListManagerScript;
class StartScript;
class TimeWatchdogScript;

} // namespace kwo
