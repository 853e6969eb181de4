#include "session/IntegrityCheck.h"

#include "platform/base/AppContext.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kwo {

namespace {

struct FileIdentity {
    dev_t mDevice = 0;
    ino_t mInode = 0;
    off_t mSize = 0;
    long mMtimeSec = 0;
    long mMtimeNsec = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The file now at the path the program was started from. /proc/self/exe
// itself keeps naming the running (possibly deleted) file, so its target
// path is read and looked at anew; a replaced file shows there.
std::optional<FileIdentity> ReadExeIdentity()
{
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    static constexpr std::string_view kDeleted = " (deleted)";
    const std::string text = target.string();
    if (text.size() >= kDeleted.size()
        && text.compare(text.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        return std::nullopt;
    struct stat st { };
    if (::stat(text.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, static_cast<long>(st.st_mtim.tv_sec),
        static_cast<long>(st.st_mtim.tv_nsec)};
}

bool EnvAllowsDebugger()
{
    const char* v = std::getenv("KWOPIN_ALLOW_DEBUGGER");
    return v && std::string(v) == "1";
}

// The program file is the process's: one reading serves every app.
struct Baseline {
    std::mutex mMutex;
    std::optional<FileIdentity> mIdentity;
    bool mTaken = false;
};

Baseline& GetBaseline()
{
    static Baseline baseline;
    return baseline;
}

// Whether and how the check runs is each app's: a test may tamper with one
// of two phones.
struct State {
    std::mutex mMutex;
    IntegrityCheck::Probe mProbe;
    bool mEnabled = !EnvAllowsDebugger();
};

State& GetState()
{
    return platform::AppContext::Current().Get<State>();
}

} // namespace

void IntegrityCheck::CaptureBaseline()
{
    Baseline& b = GetBaseline();
    std::lock_guard lock(b.mMutex);
    b.mIdentity = ReadExeIdentity();
    b.mTaken = true;
}

void IntegrityCheck::SetProbe(Probe probe)
{
    State& s = GetState();
    std::lock_guard lock(s.mMutex);
    s.mProbe = std::move(probe);
}

void IntegrityCheck::SetEnabled(bool enabled)
{
    State& s = GetState();
    std::lock_guard lock(s.mMutex);
    s.mEnabled = enabled;
}

bool IntegrityCheck::IsEnabled()
{
    State& s = GetState();
    std::lock_guard lock(s.mMutex);
    return s.mEnabled;
}

std::optional<std::string> IntegrityCheck::Run()
{
    Probe probe;
    {
        State& s = GetState();
        std::lock_guard lock(s.mMutex);
        if (!s.mEnabled)
            return std::nullopt;
        probe = s.mProbe;
    }
    return probe ? probe() : DefaultProbe();
}

std::optional<long> IntegrityCheck::TracerPidOf(const std::string& statusText)
{
    std::istringstream in(statusText);
    std::string line;
    static constexpr std::string_view kKey = "TracerPid:";
    while (std::getline(in, line)) {
        if (line.compare(0, kKey.size(), kKey) != 0)
            continue;
        char* end = nullptr;
        const char* begin = line.c_str() + kKey.size();
        const long pid = std::strtol(begin, &end, 10);
        if (end == begin)
            return std::nullopt;
        return pid;
    }
    return std::nullopt;
}

std::optional<std::string> IntegrityCheck::DefaultProbe()
{
    std::ifstream status("/proc/self/status");
    if (status) {
        std::stringstream text;
        text << status.rdbuf();
        // A missing line (no procfs details) is no evidence of tampering.
        if (auto pid = TracerPidOf(text.str()); pid && *pid != 0)
            return "a tracer is attached to the process";
    }

    Baseline& b = GetBaseline();
    std::optional<FileIdentity> baseline;
    bool taken = false;
    {
        std::lock_guard lock(b.mMutex);
        baseline = b.mIdentity;
        taken = b.mTaken;
    }
    if (taken && baseline) {
        const auto now = ReadExeIdentity();
        if (!now || !(*now == *baseline))
            return "the program file was replaced while running";
    }
    return std::nullopt;
}

} // namespace kwo
