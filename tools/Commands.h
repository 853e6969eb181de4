// The commands of kwopin-tool, one function each.
//
// Every command either returns normally (exit 0) or throws ToolError with a
// one-line message (exit 1). Output goes to `out`; stdin supplies passwords.
#pragma once

#include "ToolArguments.h"

#include <ostream>

namespace kwo::tool {

void RunInit(const ToolArguments& args, std::ostream& out);
void RunPasswd(const ToolArguments& args, std::ostream& out);
void RunAddLabel(const ToolArguments& args, std::ostream& out);
void RunList(const ToolArguments& args, std::ostream& out);
void RunExport(const ToolArguments& args, std::ostream& out);
void RunImport(const ToolArguments& args, std::ostream& out);
void RunCode(const ToolArguments& args, std::ostream& out);
void RunLabel(const ToolArguments& args, std::ostream& out);
void PrintHelp(std::ostream& out);

} // namespace kwo::tool
