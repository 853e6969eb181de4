/*
 * Walks folder trees and rewrites path strings. GetAllFiles turns backslashes into slashes first,
 * then CollectFiles recurses and appends to one shared result vector; the other functions work on
 * the text of the paths and do not touch the disk.
 */
#include "util/InOut.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

namespace kwo {

namespace fs = std::filesystem;

namespace {

std::string Replaced(std::string_view text, char from, char to)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

void CollectFiles(const std::string& folder, const std::string& pattern, std::vector<std::string>& out)
{
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string path = folder.ends_with('/') ? folder + name : folder + "/" + name;
        // Links are sorted out first because is_directory() follows them, so a link to a folder
        // would otherwise be walked. A link to a file, or one whose target is gone, is still
        // listed when its name matches.
        if (entry.is_symlink()) {
            if (!entry.is_directory() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
                files.push_back(path);
            continue;
        }
        if (entry.is_directory())
            subfolders.push_back(path);
        else if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            files.push_back(path);
    }
    // The listing loop has ended and closed its iterator, so a deep tree does not hold one open
    // folder per level.
    for (const std::string& sub : subfolders)
        CollectFiles(sub, pattern, out);
    out.insert(out.end(), files.begin(), files.end());
}

} // namespace

std::vector<std::string> InOut::GetAllFiles(std::string_view folder, std::string_view searchPattern)
{
    std::vector<std::string> out;
    CollectFiles(Replaced(folder, '\\', '/'), std::string(searchPattern), out);
    return out;
}

std::vector<std::string> InOut::GetFolders(const std::vector<std::string>& files)
{
    std::vector<std::string> folders;
    for (const std::string& file : files) {
        const std::string path = Replaced(file, '\\', '/');
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            continue;
        // For "/a.txt" the slash is at 0 and substr would give an empty name, so the root is kept
        // as "/"; "/x/a.txt" gives "/x".
        folders.push_back(slash == 0 ? std::string("/") : path.substr(0, slash));
    }
    std::sort(folders.begin(), folders.end());
    // unique removes only neighbouring duplicates, so the sort has to come first.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

std::vector<std::string> InOut::ConvertSlashToBackslash(const std::vector<std::string>& files)
{
    std::vector<std::string> out;
    out.reserve(files.size());
    for (const std::string& file : files)
        out.push_back(Replaced(file, '/', '\\'));
    return out;
}

std::vector<std::string> InOut::ConvertBackslashToSlash(const std::vector<std::string>& files)
{
    std::vector<std::string> out;
    out.reserve(files.size());
    for (const std::string& file : files)
        out.push_back(Replaced(file, '\\', '/'));
    return out;
}

} // namespace kwo
