// Command-line flags that set the phone stand-ins, for the desktop program
// and for trying out start-up paths by hand:
//   --deny-permission NAME   (repeatable)
//   --api-level N
//   --landscape              start turned sideways
//   --language CODE          system language, e.g. de
//   --memory-mb N
// Apply() consumes the flags it knows from args and leaves the rest. Both
// act on the stand-ins of the current app (AppContext).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kwo::platform {

class DeviceFlags {
public:
    // An error text for a flag without its value or with a bad number; the
    // settings named before the bad flag are applied.
    [[nodiscard]] static std::optional<std::string> Apply(std::vector<std::string>& args);
    // Every stand-in back to its default.
    static void ResetAll();
};

} // namespace kwo::platform
