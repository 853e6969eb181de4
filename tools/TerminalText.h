// Stored text made safe for a terminal.
//
// Device names come from labels and other phones, so they may hold escape
// sequences that recolour, retitle or clear the terminal, or NUL bytes and
// line ends that break the tab-separated output. Escaped: the C0 controls
// and DEL as \t, \n, \r or \xNN, the C1 controls (U+0080..U+009F) as
// \u00NN, and the backslash as \\, so every escape reads back unambiguously.
// Everything else (printable UTF-8) passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace kwo::tool {

std::string EscapeForTerminal(std::string_view text);

} // namespace kwo::tool
