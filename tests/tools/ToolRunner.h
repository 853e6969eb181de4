// Runs the real kwopin-tool binary as a child process.
//
// Standard input comes from a text (the passwords), standard output and
// error are collected whole, and the environment is the test's own plus the
// given overrides, with HOME and XDG_DATA_HOME pointing into the test's
// folder so that a forgotten --data-dir can never touch a real store.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kwo::tool::test {

struct ToolResult {
    int mExitCode = -1;
    std::string mOut;
    std::string mErr;
};

class ToolRunner {
public:
    explicit ToolRunner(std::filesystem::path scratch)
        : mScratch(std::move(scratch))
    {
    }

    ToolResult Run(const std::vector<std::string>& args, const std::string& stdinText = "",
        const std::map<std::string, std::string>& env = {}) const;

private:
    std::filesystem::path mScratch;
};

} // namespace kwo::tool::test
