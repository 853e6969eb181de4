#include "ToolRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace kwo::tool::test {

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

ToolResult ToolRunner::Run(const std::vector<std::string>& args, const std::string& stdinText,
    const std::map<std::string, std::string>& env) const
{
    const auto inPath = mScratch / "tool.stdin";
    const auto outPath = mScratch / "tool.stdout";
    const auto errPath = mScratch / "tool.stderr";
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << stdinText;

    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    vars.erase("KWOPIN_DATA_DIR");
    vars["HOME"] = (mScratch / "home").string();
    vars["XDG_DATA_HOME"] = (mScratch / "xdg").string();
    for (const auto& [name, value] : env) {
        vars[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars) {
        envStrings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{KWOPIN_TOOL_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, KWOPIN_TOOL_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " KWOPIN_TOOL_PATH);
    }
    int status = 0;
    waitpid(pid, &status, 0);

    ToolResult result;
    result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.mOut = ReadAll(outPath);
    result.mErr = ReadAll(errPath);
    return result;
}

} // namespace kwo::tool::test
