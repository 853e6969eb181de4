/*
 * Takes one line of standard input per call, so several secrets are read by calling in the order
 * in which the lines were given.
 */
#include "StdinPasswords.h"

#include "ToolError.h"

#include <iostream>

namespace kwo::tool {

platform::SecretString ReadPasswordLine(const std::string& which)
{
    return ReadSecretLine(which, kMaxPasswordLength);
}

platform::SecretString ReadSecretLine(const std::string& which, size_t maxLength)
{
    std::string line;
    // One more for a trailing CR, so the buffer never grows and moves.
    line.reserve(maxLength + 2);
    std::streambuf* in = std::cin.rdbuf();
    bool ended = false;
    for (;;) {
        const int c = in->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        if (c == '\n') {
            ended = true;
            break;
        }
        // At most maxLength + 1 bytes are stored. With a bound of 4, "abcd" plus CR fits and loses
        // the CR below, while "abcde" is caught by the check after it.
        if (line.size() > maxLength) {
            platform::Wipe(line);
            throw ToolError(which + " ist länger als " + std::to_string(maxLength) + " Zeichen");
        }
        line.push_back(static_cast<char>(c));
    }
    // An empty line that ends in LF is an empty secret, not a missing one, and a last line without
    // LF is still accepted.
    if (!ended && line.empty()) {
        throw ToolError(which + " fehlt auf der Standardeingabe (eine Angabe pro Zeile)");
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > maxLength) {
        platform::Wipe(line);
        throw ToolError(which + " ist länger als " + std::to_string(maxLength) + " Zeichen");
    }
    return platform::SecretString::Take(line);
}

} // namespace kwo::tool
