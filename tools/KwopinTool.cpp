// kwopin-tool: provisioning and checking on the app's own store.
#include "Commands.h"
#include "DisplayCommands.h"
#include "ToolArguments.h"
#include "ToolError.h"
#include "TransferCommands.h"

#include "platform/base/Log.h"

#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace kwo::tool;
    using Command = std::function<void(const ToolArguments&, std::ostream&)>;
    static const std::map<std::string, Command> commands = {
        {"init", RunInit},
        {"passwd", RunPasswd},
        {"add-label", RunAddLabel},
        {"list", RunList},
        {"export", RunExport},
        {"import", RunImport},
        {"code", RunCode},
        {"label", RunLabel},
        {"send-qr", RunSendQr},
        {"receive", RunReceive},
        {"write-display", RunWriteDisplay},
    };
    // Log lines are held back: a failed command must end in exactly one
    // line on stderr, and a successful one still shows what the store
    // reported (a damaged database moved aside, say).
    std::vector<std::string> logLines;
    kwo::platform::Log::SetSink([&logLines](kwo::platform::LogLevel level, std::string_view line) {
        if (level != kwo::platform::LogLevel::Info) {
            logLines.emplace_back(line);
        }
    });
    const auto showLog = [&logLines] {
        for (const auto& line : logLines) {
            std::cerr << line << '\n';
        }
    };
    try {
        const ToolArguments args = ToolArguments::Parse(argc, argv);
        if (args.HelpFlag()) {
            PrintHelp(std::cout);
            return 0;
        }
        commands.at(args.Command())(args, std::cout);
        std::cout.flush();
        showLog();
        if (!std::cout) {
            std::cerr << "kwopin-tool: Ausgabe fehlgeschlagen\n";
            return 1;
        }
        return 0;
    } catch (const ToolError& e) {
        std::cerr << "kwopin-tool: " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "kwopin-tool: interner Fehler: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "kwopin-tool: interner Fehler\n";
    }
    return 1;
}
