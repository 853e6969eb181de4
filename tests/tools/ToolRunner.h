// Runs the real kwopin-tool binary (or the app) as a child process.
//
// Standard input comes from a text (the passwords) or, for a process that
// must wait at a chosen moment, from a pipe the test writes into later;
// standard output and error are collected whole, and the environment is the
// test's own plus the given overrides, with HOME and XDG_DATA_HOME pointing
// into the test's folder so that a forgotten --data-dir can never touch a
// real store.
#pragma once

#include <sys/types.h>

#include <thread>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kwo::tool::test {

struct ToolResult {
    int mExitCode = -1;
    std::string mOut;
    std::string mErr;
};

// A started child. Its stdin is a pipe: Write feeds it, CloseStdin ends it.
class RunningProcess {
public:
    RunningProcess(pid_t pid, int stdinFd, std::filesystem::path outPath, std::filesystem::path errPath,
        std::thread errCopier = {});
    ~RunningProcess();
    RunningProcess(RunningProcess&& other) noexcept;
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    pid_t Pid() const { return mPid; }
    void Write(const std::string& text);
    void CloseStdin();
    void Signal(int signal);
    // What the process wrote to stderr so far.
    std::string ErrSoFar() const;
    // Closes stdin, waits for the end and collects the output.
    ToolResult Wait();

private:
    pid_t mPid = -1;
    int mStdinFd = -1;
    std::filesystem::path mOutPath;
    std::filesystem::path mErrPath;
    // Copies a piped stderr into mErrPath (for a child that cannot write
    // files itself).
    std::thread mErrCopier;
};

struct StartOptions {
    std::map<std::string, std::string> mEnv;
    // RLIMIT_FSIZE for the child: 0 makes every write that grows a file
    // fail, as on a full disk. Its output then goes through pipes.
    std::optional<size_t> mFileSizeLimit;
    // Standard input from this file instead of the pipe.
    std::optional<std::filesystem::path> mStdinFile;
};

class ToolRunner {
public:
    explicit ToolRunner(std::filesystem::path scratch)
        : mScratch(std::move(scratch))
    {
    }

    ToolResult Run(const std::vector<std::string>& args, const std::string& stdinText = "",
        const std::map<std::string, std::string>& env = {}) const;
    // The tool, started and left running with an open stdin.
    RunningProcess Start(const std::vector<std::string>& args, const StartOptions& options = {}) const;
    // Any program (the app), the same way.
    RunningProcess StartProgram(const std::string& program, const std::vector<std::string>& args,
        const StartOptions& options = {}) const;

private:
    std::filesystem::path mScratch;
};

} // namespace kwo::tool::test
