#include "StdinPasswords.h"

#include "ToolError.h"

#include <iostream>

namespace kwo::tool {

platform::SecretString ReadPasswordLine(const std::string& which)
{
    std::string line;
    // Room for any sane password up front, so getline does not reallocate
    // and leave an unwiped copy behind in freed memory.
    line.reserve(4096);
    if (!std::getline(std::cin, line)) {
        platform::Wipe(line);
        throw ToolError(which + " fehlt auf der Standardeingabe (ein Passwort pro Zeile)");
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return platform::SecretString::Take(line);
}

} // namespace kwo::tool
