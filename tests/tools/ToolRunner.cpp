/*
 * Starts a program as a child process with its own environment and collects its exit code and
 * output through files in the scratch folder. Start and StartProgram hand back a RunningProcess
 * that owns the child, the write end of its stdin pipe and, when a file size limit is set, a
 * thread copying its output. The caller may write, signal or read stderr while the child runs;
 * Wait then reaps it and reads both files. Run does all of this in one call, with stdin taken from
 * a file.
 */
#include "ToolRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace kwo::tool::test {

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Later assignments win: the inherited variables come first, then the scratch folders, then the
// test's own `env`, so a test can still override HOME. An entry is split at its first '=', so
// "A=b=c" gives A the value "b=c".
std::vector<std::string> Environment(
    const std::filesystem::path& scratch, const std::map<std::string, std::string>& env)
{
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    vars.erase("KWOPIN_DATA_DIR");
    vars["HOME"] = (scratch / "home").string();
    vars["XDG_DATA_HOME"] = (scratch / "xdg").string();
    for (const auto& [name, value] : env) {
        vars[name] = value;
    }
    std::vector<std::string> strings;
    for (const auto& [name, value] : vars) {
        strings.push_back(name + "=" + value);
    }
    return strings;
}

// The result points into `strings`, which must outlive it and stay unchanged. The closing null is
// the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

RunningProcess::RunningProcess(pid_t pid, int stdinFd, std::filesystem::path outPath,
    std::filesystem::path errPath, std::thread errCopier)
    : mPid(pid)
    , mStdinFd(stdinFd)
    , mOutPath(std::move(outPath))
    , mErrPath(std::move(errPath))
    , mErrCopier(std::move(errCopier))
{
}

// The source is left with -1 for both pid and descriptor, so its destructor neither kills the
// child nor closes the pipe that now belong to the new object.
RunningProcess::RunningProcess(RunningProcess&& other) noexcept
    : mPid(std::exchange(other.mPid, -1))
    , mStdinFd(std::exchange(other.mStdinFd, -1))
    , mOutPath(std::move(other.mOutPath))
    , mErrPath(std::move(other.mErrPath))
    , mErrCopier(std::move(other.mErrCopier))
{
}

RunningProcess::~RunningProcess()
{
    CloseStdin();
    // Still positive only if Wait was not called. The kill has to come before the join, since the
    // copier runs until the child's end of the pipe is closed.
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mErrCopier.joinable()) {
        mErrCopier.join();
    }
}

void RunningProcess::Write(const std::string& text)
{
    size_t done = 0;
    while (mStdinFd >= 0 && done < text.size()) {
        // A pipe may take fewer bytes than offered, so the loop resumes at the first unwritten
        // one.
        const ssize_t n = write(mStdinFd, text.data() + done, text.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
}

void RunningProcess::CloseStdin()
{
    if (mStdinFd >= 0) {
        close(mStdinFd);
        mStdinFd = -1;
    }
}

void RunningProcess::Signal(int signal)
{
    if (mPid > 0) {
        kill(mPid, signal);
    }
}

std::string RunningProcess::ErrSoFar() const
{
    return ReadAll(mErrPath);
}

ToolResult RunningProcess::Wait()
{
    // A child reading the pipe to its end would otherwise never finish, and waitpid would block.
    CloseStdin();
    int status = 0;
    waitpid(mPid, &status, 0);
    // The system may reuse a reaped pid, so Signal and the destructor must not see it again.
    mPid = -1;
    // Joined before the files are read, or the end of the output could be missing from mErr.
    if (mErrCopier.joinable()) {
        mErrCopier.join();
    }
    ToolResult result;
    // Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
    result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.mOut = ReadAll(mOutPath);
    result.mErr = ReadAll(mErrPath);
    return result;
}

RunningProcess ToolRunner::Start(const std::vector<std::string>& args, const StartOptions& options) const
{
    return StartProgram(KWOPIN_TOOL_PATH, args, options);
}

RunningProcess ToolRunner::StartProgram(
    const std::string& program, const std::vector<std::string>& args, const StartOptions& options) const
{
    static std::atomic<int> counter{0};
    const std::string stem = "proc" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const auto outPath = mScratch / (stem + ".stdout");
    const auto errPath = mScratch / (stem + ".stderr");

    // The strings and pointer arrays are built before the fork, because a child forked from a
    // process with several threads should not allocate memory before execve.
    std::vector<std::string> envStrings = Environment(mScratch, options.mEnv);
    std::vector<char*> envp = Pointers(envStrings);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(argStrings);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int errPipe[2] = {-1, -1};
    if (options.mFileSizeLimit) {
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (options.mStdinFile) {
            const int inFd = open(options.mStdinFile->c_str(), O_RDONLY);
            dup2(inFd, 0);
        } else {
            dup2(pipeFds[0], 0);
        }
        // With a size limit both streams go through the pipe, as RLIMIT_FSIZE limits files but not
        // pipes. All output then lands in the stderr file and mOut stays empty.
        dup2(errPipe[1] >= 0 ? errPipe[1] : outFd, 1);
        dup2(errPipe[1] >= 0 ? errPipe[1] : errFd, 2);
        if (options.mFileSizeLimit) {
            // Ignored, so a write past the limit fails with EFBIG as a full
            // disk fails a write, instead of killing the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*options.mFileSizeLimit, *options.mFileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[0]);
    close(outFd);
    std::thread copier;
    if (errPipe[1] >= 0) {
        // The copier's read sees the end of the pipe only once every write end is closed,
        // including this one.
        close(errPipe[1]);
        copier = std::thread([from = errPipe[0], to = errFd] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(from, buffer, sizeof buffer)) > 0) {
                (void)!write(to, buffer, static_cast<size_t>(n));
            }
            close(from);
            close(to);
        });
    } else {
        close(errFd);
    }
    if (pid < 0) {
        close(pipeFds[1]);
        throw std::runtime_error("cannot start " + program);
    }
    return RunningProcess(pid, pipeFds[1], outPath, errPath, std::move(copier));
}

ToolResult ToolRunner::Run(const std::vector<std::string>& args, const std::string& stdinText,
    const std::map<std::string, std::string>& env) const
{
    // A file, not the pipe: a command that never reads its stdin must not
    // block the test on a full pipe.
    static std::atomic<int> counter{0};
    const auto inPath = mScratch / ("tool" + std::to_string(counter++) + ".stdin");
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << stdinText;
    StartOptions options;
    options.mEnv = env;
    options.mStdinFile = inPath;
    RunningProcess process = Start(args, options);
    // The child opens the stdin file itself after the fork, so the file may be removed only once
    // Wait has returned.
    ToolResult result = process.Wait();
    std::filesystem::remove(inPath);
    return result;
}

} // namespace kwo::tool::test
