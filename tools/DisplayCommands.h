// Writing one stored device to a PIN display from the command line, through
// the same client as the app's PIN-display page.
#pragma once

#include "ToolArguments.h"

#include <ostream>

namespace kwo::tool {

// Returns normally only when the display confirmed the last block; throws
// ToolError with one line otherwise (no Bluetooth, no display found in
// time, not confirmed).
void RunWriteDisplay(const ToolArguments& args, std::ostream& out);

} // namespace kwo::tool
