// Reads passwords and other secrets from standard input, one per line.
//
// The line end (LF, or CR LF from a Windows file) is not part of the
// text. The text goes straight into a SecretString; the read buffer is
// reserved up front and wiped, so no copy stays behind in freed memory. A
// missing line is a ToolError naming what is missing; a line longer than
// the bound is one too, read no further than the bound, so a endless line
// never fills the memory.
#pragma once

#include "platform/base/Secret.h"

#include <cstddef>
#include <string>

namespace kwo::tool {

// Far beyond any password a person types, small enough to hold in one buffer.
inline constexpr size_t kMaxPasswordLength = 1024;

platform::SecretString ReadPasswordLine(const std::string& which);
platform::SecretString ReadSecretLine(const std::string& which, size_t maxLength);

} // namespace kwo::tool
