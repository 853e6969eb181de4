// The check of the running environment made when the app returns to the
// foreground. While the app is in the background someone may attach a
// debugger to read the master key out of memory, or swap the program for a
// changed one; either way the session must not go on.
//
// The default probe fails when a tracer is attached to the process
// (TracerPid in /proc/self/status) or when the program file behind
// /proc/self/exe is no longer the one that was started (device, inode, size
// or modification time differ from the reading taken by CaptureBaseline at
// start-up). Developers who debug the app switch it off with the
// environment variable KWOPIN_ALLOW_DEBUGGER=1 or the --allow-debugger flag.
// Tests install a probe of their own. The probe and the switch are the
// current app's; the baseline of the program file is the process's.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kwo {

class IntegrityCheck {
public:
    // Returns the reason of a failure (for the log), or none when all is well.
    using Probe = std::function<std::optional<std::string>()>;

    inline static const std::string mcLockMessage
        = "Sicherheitsprüfung fehlgeschlagen!\nDie App ist gesperrt. Bitte neu starten.";

    // Notes the program file as it is now; call once at start-up.
    static void CaptureBaseline();
    // Null restores the default probe.
    static void SetProbe(Probe probe);
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Runs the probe; none when the check passes or is switched off.
    [[nodiscard]] static std::optional<std::string> Run();

    // The parts of the default probe, for tests.
    // TracerPid of a /proc/<pid>/status text; none when the line is missing.
    [[nodiscard]] static std::optional<long> TracerPidOf(const std::string& statusText);
    [[nodiscard]] static std::optional<std::string> DefaultProbe();
};

} // namespace kwo
