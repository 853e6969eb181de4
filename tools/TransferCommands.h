// The QR transfer from the command line: the pictures a sending phone
// shows, and the import a receiving phone makes from what its camera saw.
#pragma once

#include "ToolArguments.h"

#include <ostream>

namespace kwo::tool {

// The chunk pictures of an export as numbered PNG files in --out.
void RunSendQr(const ToolArguments& args, std::ostream& out);
// Reads chunks from pictures and videos, reassembles and imports them.
void RunReceive(const ToolArguments& args, std::ostream& out);

} // namespace kwo::tool
