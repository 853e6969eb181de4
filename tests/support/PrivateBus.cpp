/*
 * Runs child programs with their stdout on a pipe and builds two test helpers on that: a
 * dbus-daemon with its own configuration in a temporary folder, and a simulator started with that
 * daemon's address. Output is taken from the pipe only when WaitForLine or Lines asks, both going
 * through Drain under one mutex. WaitForExit collects the exit status for Stop and Ending. A bus
 * must outlive the simulators on it, because their stderr files lie in its folder, which its
 * destructor deletes.
 */
#include "support/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kwo::test {

namespace fs = std::filesystem;

// When the pipe or the spawn fails, mPid stays -1, and the other methods take that as never
// started. Only a failed spawn leaves an error number in mSpawnError for Ending.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
    const fs::path& errFile, const std::vector<std::pair<std::string, std::string>>& env)
{
    // All strings are in place before any pointer is taken: growing the vector later would move
    // them and leave argv dangling. envText and envp follow the same order.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited variable that env also names is left out, so each such name reaches the
        // child with the new value only: with LANG=C in env, an inherited LANG=de_DE is skipped
        // and LANG=C is appended below.
        for (const auto& [key, value] : env) {
            replaced = replaced || key == name;
        }
        if (!replaced) {
            envText.push_back(entry);
        }
    }
    for (const auto& [key, value] : env) {
        envText.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the spawned program; the copy that dup2 puts on
    // stdout does not carry the flag, so that one stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(
        &actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or read would never report end of file after the child
    // exits.
    close(out[1]);
    if (rc != 0) {
        mSpawnError = rc;
        close(out[0]);
        return;
    }
    mPid = pid;
    mOutFd = out[0];
    // Drain reads until the pipe is empty, so that last read must return EAGAIN instead of
    // blocking.
    fcntl(mOutFd, F_SETFL, fcntl(mOutFd, F_GETFL) | O_NONBLOCK);
    // Room for everything a test's child prints, so it never blocks on a
    // pipe nobody reads at the moment.
    fcntl(mOutFd, F_SETPIPE_SZ, 1 << 20);
}

ChildProcess::~ChildProcess()
{
    Stop();
    if (mOutFd >= 0) {
        close(mOutFd);
    }
}

// The caller holds mMutex. An unfinished line waits in mPending for its rest: reading "ab\ncd"
// adds the line "ab" and keeps "cd".
bool ChildProcess::Drain() const
{
    if (mOutFd < 0 || mEndFlag) {
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(mOutFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break; // EAGAIN: all there is for now
        }
        if (n == 0) {
            mEndFlag = true;
            // Last words without a newline still count as a line.
            if (!mPending.empty()) {
                mLines.push_back(mPending);
                mPending.clear();
            }
            return false;
        }
        mPending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = mPending.find('\n')) != std::string::npos;) {
            mLines.push_back(mPending.substr(0, end));
            mPending.erase(0, end + 1);
        }
    }
    return true;
}

std::optional<std::string> ChildProcess::WaitForLine(
    std::string_view prefix, std::chrono::milliseconds timeout, size_t from, size_t* index)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::lock_guard lock(mMutex);
    for (;;) {
        // The lines are searched even when the pipe has just closed, so the final output of a
        // child that ended is still found.
        const bool open = Drain();
        for (size_t i = from; i < mLines.size(); ++i) {
            if (std::string_view(mLines[i]).starts_with(prefix)) {
                if (index) {
                    *index = i;
                }
                return mLines[i];
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!open || left.count() <= 0) {
            return std::nullopt;
        }
        // Wakes on new output or on the child closing its end; the loop then drains again with the
        // time that is left.
        pollfd fd{mOutFd, POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

std::vector<std::string> ChildProcess::Lines() const
{
    std::lock_guard lock(mMutex);
    Drain();
    return mLines;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // waitpid hands out a child's status only once, so later calls answer from the stored one.
    if (mStatus) {
        return mStatus;
    }
    if (mPid <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(mPid, &status, WNOHANG);
        if (done == mPid) {
            mRawStatus = status;
            // Exit code 3 gives 3, an end by SIGTERM gives 0 as the normal result of Stop, and any
            // other signal gives -1.
            mStatus = WIFEXITED(status)                              ? WEXITSTATUS(status)
                : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0
                                                                     : -1;
            return mStatus;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
            return done < 0 ? std::optional<int>(-1) : std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::Stop()
{
    if (mPid <= 0) {
        return -1;
    }
    // Once the child is reaped its pid may belong to another process, so no signal is sent after
    // that.
    if (!mStatus) {
        kill(mPid, SIGTERM);
        if (!WaitForExit(std::chrono::seconds(2))) {
            kill(mPid, SIGKILL);
            WaitForExit(std::chrono::seconds(5));
        }
    }
    return mStatus.value_or(-1);
}

std::string ChildProcess::Ending()
{
    if (mSpawnError != 0) {
        return std::string("not started: ") + std::strerror(mSpawnError);
    }
    if (mPid <= 0) {
        return "not started";
    }
    // A child that just closed its output may take a moment to be reaped.
    if (!WaitForExit(std::chrono::milliseconds(500))) {
        return {};
    }
    // The raw status is used because mStatus turns SIGTERM into 0 and merges the other signals
    // into -1.
    if (WIFSIGNALED(mRawStatus)) {
        return "ended by signal " + std::to_string(WTERMSIG(mRawStatus));
    }
    return "ended with exit code " + std::to_string(WEXITSTATUS(mRawStatus));
}

PrivateBus::PrivateBus()
{
    std::string pattern = (fs::temp_directory_path() / "kwo-bus-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then names the created folder. On
    // failure no daemon is started and the address stays empty.
    if (!mkdtemp(pattern.data())) {
        return;
    }
    mFolder = pattern;
    // Everything allowed: the bus is the test's alone, and the stand-in
    // must own org.bluez on it.
    std::ofstream(mFolder / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <listen>unix:dir="
        << mFolder.string()
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    mDaemon = std::make_unique<ChildProcess>("dbus-daemon",
        std::vector<std::string>{
            "--config-file=" + (mFolder / "bus.conf").string(), "--print-address", "--nofork"},
        mFolder / "daemon.err");
    if (const auto line = mDaemon->WaitForLine("unix:", std::chrono::seconds(5))) {
        mAddress = *line;
    }
}

PrivateBus::~PrivateBus()
{
    // The daemon is stopped before its folder is removed, and the error code overload keeps a
    // failed removal from throwing out of the destructor.
    mDaemon.reset();
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
}

// The file name holds this object's address, so simulators alive together on one bus write to
// different files. mErrFile is declared before mProcess, whose constructor needs it.
DisplaySimProcess::DisplaySimProcess(const PrivateBus& bus, const std::vector<std::string>& options)
    : mErrFile(bus.Folder() / ("sim-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".err"))
    , mProcess(
          KWOPIN_DISPLAY_SIM_PATH,
          [&] {
              std::vector<std::string> args{"--address", bus.Address(), "--show-writes"};
              args.insert(args.end(), options.begin(), options.end());
              return args;
          }(),
          mErrFile)
{
    mReadyFlag
        = !bus.Address().empty() && mProcess.WaitForLine("Bereit:", std::chrono::seconds(5)).has_value();
    if (!mReadyFlag) {
        // An empty ending means the simulator is still running but did not print its ready line in
        // time.
        const std::string ending = mProcess.Ending();
        mEnding = ending.empty() ? "no \"Bereit:\" line within 5 s" : ending;
    }
}

// Each matching line gives one entry: hex digits "0a1f" after the colon become the bytes 10 and
// 31. A line without ": " still counts, as an empty write.
std::vector<std::vector<uint8_t>> DisplaySimProcess::Writes() const
{
    std::vector<std::vector<uint8_t>> writes;
    for (const auto& line : Lines()) {
        if (!line.starts_with("Schreiben ")) {
            continue;
        }
        const auto colon = line.find(": ");
        std::vector<uint8_t> bytes;
        if (colon != std::string::npos) {
            const std::string hex = line.substr(colon + 2);
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
        }
        writes.push_back(std::move(bytes));
    }
    return writes;
}

std::string DisplaySimProcess::Errors() const
{
    std::ifstream in(mErrFile);
    std::stringstream text;
    text << in.rdbuf();
    // mEnding is set only when the constructor did not see the simulator become ready.
    if (!mEnding.empty()) {
        text << "[simulator: " << mEnding << "]\n";
    }
    return text.str();
}

} // namespace kwo::test
