// The command line of kwopin-tool: a command, its options and its operands.
//
// Options are "--name value" or "--name=value"; each command declares which
// options it takes, so a misspelt option is an error, not silently ignored.
// Passwords are never arguments: they come from standard input.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kwo::tool {

class ToolArguments {
public:
    // Throws ToolError for an unknown option, a missing value, or an option
    // the command does not take.
    static ToolArguments Parse(int argc, const char* const* argv);

    const std::string& Command() const { return mCommand; }
    const std::vector<std::string>& Operands() const { return mOperands; }
    std::optional<std::string> Option(const std::string& name) const;
    // A comma-separated option ("--ids A,B") as its non-empty items.
    std::optional<std::vector<std::string>> ListOption(const std::string& name) const;
    bool HelpFlag() const { return mHelpFlag; }

    // Throws ToolError unless there are exactly `count` operands.
    void RequireOperands(size_t count, const char* what) const;

private:
    std::string mCommand;
    std::vector<std::string> mOperands;
    std::map<std::string, std::string> mOptions;
    bool mHelpFlag = false;
};

} // namespace kwo::tool
