// The platform log: one line per call, on stderr unless a sink is installed.
//
// This is the low level under the switchable development log; a few places
// (task exception reports, cipher construction errors) write here directly.
// Never pass a secret: lines may end up in bug reports.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kwo::platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view line);
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    // Replaces the stderr sink (tests capture lines); an empty sink restores it.
    static void SetSink(Sink sink);
};

// True in development builds (debug and test builds).
constexpr bool IsDevelopmentBuild()
{
#ifdef KWO_DEV_BUILD
    return true;
#else
    return false;
#endif
}

} // namespace kwo::platform
