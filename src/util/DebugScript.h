// The app's switchable diagnostic log.
//
// Log, LogWarning and LogError forward one line to the platform log, but
// only in a development build and only while DebugEnabledFlag is set; in
// every other case they return before the message is turned into text, so a
// disabled call costs a flag test. The two-argument forms write
// text + " " + message. A message is anything that can be written to a
// std::ostream. Never pass a secret.
#pragma once

#include "platform/base/Log.h"

#include <atomic>
#include <sstream>
#include <string_view>

namespace kwo {

class DebugScript {
public:
    static inline std::atomic<bool> DebugEnabledFlag{true};

    template <class M> static void Log(const M& message) { Write(platform::LogLevel::Info, message); }
    template <class T, class M> static void Log(const T& text, const M& message)
    {
        Write(platform::LogLevel::Info, text, message);
    }
    template <class M> static void LogWarning(const M& message)
    {
        Write(platform::LogLevel::Warning, message);
    }
    template <class T, class M> static void LogWarning(const T& text, const M& message)
    {
        Write(platform::LogLevel::Warning, text, message);
    }
    template <class M> static void LogError(const M& message) { Write(platform::LogLevel::Error, message); }
    template <class T, class M> static void LogError(const T& text, const M& message)
    {
        Write(platform::LogLevel::Error, text, message);
    }

    // Whether a call would write now.
    static bool IsWriting() { return platform::IsDevelopmentBuild() && DebugEnabledFlag.load(); }

private:
    template <class... Parts> static void Write(platform::LogLevel level, const Parts&... parts)
    {
        if constexpr (platform::IsDevelopmentBuild()) {
            if (!DebugEnabledFlag.load())
                return;
            std::ostringstream line;
            bool first = true;
            ((line << (first ? "" : " ") << parts, first = false), ...);
            Emit(level, line.view());
        }
    }
    static void Emit(platform::LogLevel level, std::string_view line);
};

} // namespace kwo
