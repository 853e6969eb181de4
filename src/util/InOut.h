// Stateless file-system helpers: a recursive file search, the distinct
// folders of a list of files, slash conversion, and flush and write-cache
// calls that have nothing to do on this platform.
//
// GetAllFiles lists depth first: each subfolder's result in the order the
// file system lists them, then the folder's own files that match the
// wildcard pattern ('*' and '?', as fnmatch reads them). Symbolic links to
// folders are not followed, so a link back up cannot make the walk endless;
// a missing or unreadable folder throws std::filesystem::filesystem_error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class InOut {
public:
    static std::vector<std::string> GetAllFiles(std::string_view folder, std::string_view searchPattern);
    // Sorted, without duplicates; bare file names contribute nothing.
    static std::vector<std::string> GetFolders(const std::vector<std::string>& files);
    static std::vector<std::string> ConvertSlashToBackslash(const std::vector<std::string>& files);
    static std::vector<std::string> ConvertBackslashToSlash(const std::vector<std::string>& files);

    static bool FlushSystemDrive() { return true; }
    static bool FlushDrive(std::string_view /*drive*/) { return true; }
    static bool FlushFile(std::string_view /*file*/) { return true; }
    static bool Flush(std::string_view /*file*/) { return true; }
    static bool EnableWriteCache(std::string_view /*drive*/, bool /*enableFlag*/) { return true; }
};

} // namespace kwo
