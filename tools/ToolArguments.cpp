/*
 * Parses in two steps: the first argument selects the command, and the rest is split into options
 * and operands against that command's row in the option table. The accessors then answer from the
 * parsed result, and RequireOperands lets a command check its operand count afterwards.
 */
#include "ToolArguments.h"

#include "ToolError.h"

#include <set>
#include <sstream>

namespace kwo::tool {

namespace {

const std::map<std::string, std::set<std::string>>& OptionsByCommand()
{
    // This table also decides which commands exist, so a new command or option needs an entry
    // here. It is static, so the iterator Parse keeps into it stays valid.
    static const std::map<std::string, std::set<std::string>> options = {
        {"init", {"data-dir"}},
        {"passwd", {"data-dir"}},
        {"add-label", {"data-dir", "image"}},
        {"list", {"data-dir"}},
        {"export", {"data-dir", "ids"}},
        {"import", {"data-dir"}},
        {"code", {"id", "key", "utc"}},
        {"label", {"image"}},
        {"send-qr", {"data-dir", "ids", "out"}},
        {"receive", {"data-dir"}},
        {"write-display", {"data-dir", "id", "ble", "timeout"}},
    };
    return options;
}

} // namespace

ToolArguments ToolArguments::Parse(int argc, const char* const* argv)
{
    ToolArguments args;
    int i = 1;
    // Looks at the first argument only, since each path through the body returns, throws or
    // breaks. Help here leaves the command empty.
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "help") {
            args.mHelpFlag = true;
            return args;
        }
        if (arg.starts_with("--")) {
            throw ToolError("Unbekannte Option vor dem Befehl: " + arg);
        }
        args.mCommand = arg;
        ++i;
        break;
    }
    if (args.mCommand.empty()) {
        throw ToolError("Kein Befehl angegeben (kwopin-tool --help)");
    }
    const auto known = OptionsByCommand().find(args.mCommand);
    if (known == OptionsByCommand().end()) {
        throw ToolError("Unbekannter Befehl: " + args.mCommand + " (kwopin-tool --help)");
    }

    bool operandsOnly = false;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (operandsOnly || !arg.starts_with("--")) {
            args.mOperands.push_back(arg);
            continue;
        }
        // After a bare "--" everything is an operand, which allows file names that begin with two
        // dashes.
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        // Parsing goes on, so a later bad option still throws even though help was requested.
        if (arg == "--help") {
            args.mHelpFlag = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::string value;
        // Splits at the first '=', so "--key=a=b" gives the value "a=b". The value is copied
        // before the name is cut, as resizing first would lose it.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else {
            if (i + 1 >= argc) {
                throw ToolError("Option --" + name + " braucht einen Wert");
            }
            // The next argument is taken whatever it looks like, even when it starts with "--".
            value = argv[++i];
        }
        if (!known->second.contains(name)) {
            throw ToolError("Option --" + name + " gibt es für " + args.mCommand + " nicht");
        }
        if (args.mOptions.contains(name)) {
            throw ToolError("Option --" + name + " ist doppelt angegeben");
        }
        args.mOptions[name] = value;
    }
    return args;
}

std::optional<std::string> ToolArguments::Option(const std::string& name) const
{
    const auto it = mOptions.find(name);
    if (it == mOptions.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::vector<std::string>> ToolArguments::ListOption(const std::string& name) const
{
    const auto text = Option(name);
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> items;
    std::stringstream in(*text);
    std::string item;
    // "A,,B" gives A and B, and "," gives an empty list. That differs from an absent option:
    // send-qr exports all devices without --ids, but an empty list selects none.
    while (std::getline(in, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

void ToolArguments::RequireOperands(size_t count, const char* what) const
{
    // The text in what completes the German sentence after "erwartet", so it has to be a noun
    // phrase.
    if (mOperands.size() != count) {
        throw ToolError(mCommand + " erwartet " + what);
    }
}

} // namespace kwo::tool
