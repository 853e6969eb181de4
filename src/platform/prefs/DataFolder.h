// Where the app keeps its files.
//
// The data folder is, in this order: the --data-dir argument, the
// KWOPIN_DATA_DIR environment variable, $XDG_DATA_HOME/kwopin (only when
// XDG_DATA_HOME is an absolute path), ~/.local/share/kwopin. Relative
// choices are made absolute against the working directory at start.
//
// The folder holds the settings store with the encrypted secrets, so it is
// private to the user: missing folders are created with mode 0700, and an
// existing data folder whose mode lets group or others in is tightened to
// 0700 (folders above it are left as they are).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kwo::platform {

// Resolves the folder and makes sure it exists with mode 0700. On failure
// the error goes to the platform log and the path is still returned (opening
// the store there will then fail and say so).
std::filesystem::path ResolveDataFolder(const std::optional<std::string>& cliDataDir);

// The value of "--data-dir DIR" or "--data-dir=DIR" in argv, if given; the
// last one wins. A --data-dir without a value is ignored.
std::optional<std::string> DataDirFromArgs(int argc, const char* const* argv);

// Creates `folder` (and missing parents) with mode 0700 and tightens the
// folder itself to 0700 if it is looser. False when that is not possible.
[[nodiscard]] bool EnsurePrivateFolder(const std::filesystem::path& folder);

} // namespace kwo::platform
