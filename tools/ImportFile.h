// Reads an exported device list for import, within bounds.
//
// Only a regular file of at most kMaxImportBytes is read (a FIFO, a device
// such as /dev/zero or a directory is refused before a byte is read), and
// a list whose text fields are far longer than any label or phone makes
// them is refused: stored, such a field would slow every later start. The
// bounds are generous: a label holds 24 name, 3 place, 12 id and 32 key
// characters.
#pragma once

#include <cstddef>
#include <string>

namespace kwo::tool {

inline constexpr size_t kMaxImportBytes = 8 * 1024 * 1024;
inline constexpr size_t kMaxImportFieldBytes = 256;

// Throws ToolError with the reason.
std::string ReadImportFile(const std::string& path);
// Throws ToolError when a device entry has a text field over the bound.
// Entries it cannot read are left to the import, which skips them.
void CheckImportFieldBounds(const std::string& json);

} // namespace kwo::tool
