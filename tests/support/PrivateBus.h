// A D-Bus bus of the test's own and the PIN-display simulator on it, so the
// BlueZ backend is tested against a real dbus-daemon without touching the
// machine's system bus.
//
// PrivateBus starts `dbus-daemon --nofork` with a configuration that allows
// everything on that bus (a socket in a folder of its own) and stops it in
// its destructor. DisplaySimProcess runs kwopin-display-sim on such a bus
// and stops it in its destructor. A child's output is read when asked for:
// whatever it printed before answering a D-Bus call is in the pipe by the
// time the test sees the answer, so Lines() then holds it, with no reader
// thread to race.
// Every wait takes a time-out, so a test that goes wrong fails instead of
// hanging; a child that does not end on SIGTERM within 2 s is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::test {

class ChildProcess {
public:
    // Starts `program` with `args`; its stdout is read line by line, its
    // stderr goes to `errFile`. Environment: the test's own plus `env`.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
        const std::filesystem::path& errFile,
        const std::vector<std::pair<std::string, std::string>>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }
    // The first line from line number `from` on that starts with `prefix`
    // (its index in `index` when given), waiting up to `timeout` for it.
    std::optional<std::string> WaitForLine(
        std::string_view prefix, std::chrono::milliseconds timeout, size_t from = 0, size_t* index = nullptr);
    std::vector<std::string> Lines() const;
    // Ends the child (SIGTERM, then SIGKILL after 2 s); its exit status, or
    // -1 when it was killed by a signal other than SIGTERM.
    int Stop();
    // Waits up to `timeout` for the child to end by itself; its exit code,
    // or none when it is still running.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Why the child is not (or no longer) running, for a test's failure
    // message: the spawn's error, its exit code or the signal that ended it;
    // empty while it runs (asked after waiting half a second for its end).
    std::string Ending();

private:
    // Takes what is in the pipe now; false once the child closed it.
    bool Drain() const;

    pid_t mPid = -1;
    int mOutFd = -1;
    int mSpawnError = 0;
    std::optional<int> mStatus;
    // The wait status as waitpid gave it.
    int mRawStatus = 0;
    mutable std::mutex mMutex;
    mutable std::string mPending;
    mutable std::vector<std::string> mLines;
    mutable bool mEndFlag = false;
};

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start (the test should fail on that).
    const std::string& Address() const { return mAddress; }
    const std::filesystem::path& Folder() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    std::unique_ptr<ChildProcess> mDaemon;
    std::string mAddress;
};

class DisplaySimProcess {
public:
    // Starts the simulator on `bus` with `options` and waits (5 s) until it
    // is ready; Ready() tells whether it got there.
    DisplaySimProcess(const PrivateBus& bus, const std::vector<std::string>& options);
    // The simulator with `options`, or none when there are none (a case
    // with no org.bluez on the bus at all).
    static std::unique_ptr<DisplaySimProcess> StartIf(
        const PrivateBus& bus, const std::optional<std::vector<std::string>>& options)
    {
        return options ? std::make_unique<DisplaySimProcess>(bus, *options) : nullptr;
    }
    bool Ready() const { return mReadyFlag; }
    ChildProcess& Process() { return mProcess; }
    std::optional<std::string> WaitForLine(
        std::string_view prefix, std::chrono::milliseconds timeout, size_t from = 0, size_t* index = nullptr)
    {
        return mProcess.WaitForLine(prefix, timeout, from, index);
    }
    std::vector<std::string> Lines() const { return mProcess.Lines(); }
    // The bytes of every write it took, in order (it runs with --show-writes).
    std::vector<std::vector<uint8_t>> Writes() const;
    // What it wrote on stderr, and why it is not running where it is not.
    std::string Errors() const;

private:
    std::filesystem::path mErrFile;
    ChildProcess mProcess;
    bool mReadyFlag = false;
    std::string mEnding;
};

} // namespace kwo::test
