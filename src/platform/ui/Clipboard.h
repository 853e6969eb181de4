// The system clipboard through SDL when a window system is there; otherwise
// (headless, tests) a clipboard inside the process, so copy and paste
// behave the same everywhere.
#pragma once

#include <string>
#include <string_view>

namespace kwo::platform {

class Clipboard {
public:
    static std::string Get();
    static void Set(std::string_view text);
};

} // namespace kwo::platform
