// Reads an exported device list for import, within bounds.
//
// Only a regular file of at most kMaxImportBytes is read (a FIFO, a device
// such as /dev/zero or a directory is refused before a byte is read), and
// a list whose text fields are far longer than any label or phone makes
// them is refused: stored, such a field would slow every later start. The
// bounds are generous: a label holds 24 name, 3 place, 12 id and 32 key
// characters.
#pragma once

#include "store/ExportedList.h"

#include <cstddef>
#include <string>

namespace kwo::tool {

class StoreSession;

inline constexpr size_t kMaxImportBytes = 8 * 1024 * 1024;
inline constexpr size_t kMaxImportFieldBytes = ExportedList::mcMaxFieldBytes;

// Throws ToolError with the reason.
std::string ReadImportFile(const std::string& path);
// Throws ToolError when a device entry has a text field over the bound.
// Entries it cannot read are left to the import, which skips them.
void CheckImportFieldBounds(const std::string& json);
// Imports an exported list into the session's store, as the receive screen
// does, and commits; returns how many devices it held. A list that holds
// none (damaged, wrong checksum, empty) throws ToolError `nothingMessage`
// and leaves the store as it was.
size_t ImportDeviceList(StoreSession& session, const std::string& json, const std::string& nothingMessage);

} // namespace kwo::tool
