// The one way a kwopin-tool command fails: a one-line message for stderr.
//
// Commands throw it; main() prints the message and exits with 1. Messages
// never contain a password or a key.
#pragma once

#include <stdexcept>
#include <string>

namespace kwo::tool {

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace kwo::tool
