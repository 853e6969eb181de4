/*
 * Walks the text once, byte by byte, and replaces control characters and backslashes with visible
 * escapes.
 */
#include "TerminalText.h"

namespace kwo::tool {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, const char* prefix, unsigned char byte)
{
    out += prefix;
    // The high nibble comes first: 0x1b gives '1' and then 'b', so with its prefix it reads \x1b.
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

} // namespace

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and 0xc2 would then be negative and miss the comparisons
        // below.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            AppendHexByte(out, "\\x", byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F in UTF-8: terminals take some of them as CSI.
            AppendHexByte(out, "\\u00", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

} // namespace kwo::tool
