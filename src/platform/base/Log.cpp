/*
 * Passes each line to the installed sink or else to stderr. One mutex covers both the writing and
 * the change of sink, so a sink is not replaced while it runs.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace kwo::platform {

namespace {
std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}
Log::Sink& InstalledSink()
{
    static Log::Sink sink;
    return sink;
}
const char* Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    case LogLevel::Info:
        break;
    }
    return "";
}
} // namespace

void Log::Write(LogLevel level, std::string_view line)
{
    std::lock_guard lock(LogMutex());
    if (InstalledSink()) {
        // Runs with the non-recursive mutex held, so a sink must not log or call SetSink itself.
        InstalledSink()(level, line);
        return;
    }
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "kwopin: %s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

void Log::SetSink(Sink sink)
{
    std::lock_guard lock(LogMutex());
    InstalledSink() = std::move(sink);
}

} // namespace kwo::platform
