// Text clean-up shared by the store's records.
//
// RepairUtf8: decrypted bytes are turned into text; bytes that are not valid
// UTF-8 become U+FFFD so that a damaged field reads as odd text instead of
// breaking the JSON writer later. TrimWhiteSpace: the device setters drop
// white space at both ends, with the Unicode White_Space property as the
// rule (the same set a phone's text trim removes, not only ASCII blanks).
// AsciiBytes: one byte per character for the access code, which the PIN
// display computes from the id's ASCII bytes; a character outside ASCII
// (and each broken UTF-8 sequence) becomes '?', as an ASCII encoder writes.
#pragma once

#include <string>
#include <string_view>

namespace kwo {

std::string RepairUtf8(std::string_view bytes);
std::string TrimWhiteSpace(std::string_view text);
// The same trim as a view into text, for callers that copy it anyway.
std::string_view TrimmedView(std::string_view text);
std::string AsciiBytes(std::string_view text);

} // namespace kwo
