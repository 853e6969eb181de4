// Reads passwords from standard input, one per line.
//
// The line end (LF, or CR LF from a Windows file) is not part of the
// password. The text goes straight into a SecretString; the read buffer is
// wiped. A missing line is a ToolError naming which password is missing.
#pragma once

#include "platform/base/Secret.h"

#include <string>

namespace kwo::tool {

platform::SecretString ReadPasswordLine(const std::string& which);

} // namespace kwo::tool
