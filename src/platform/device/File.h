// Whole-file reading, as the app reads packaged resources and files in its
// data folder. Only regular files are read, up to a size limit, so a path
// that names a device, a pipe or a huge file cannot hang or exhaust the app.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwo::platform {

class File {
public:
    static constexpr uint64_t kDefaultMaxBytes = 256ull * 1024 * 1024;
    // REFUSE: a symbolic link in the path's last place is not read through
    // (a file that must be the app's own, not one a link points at).
    enum class Links { FOLLOW, REFUSE };

    // The file's bytes, or none when it is missing, not a regular file,
    // larger than maxBytes or unreadable.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> ReadAllBytes(
        const std::string& path, uint64_t maxBytes = kDefaultMaxBytes, Links links = Links::FOLLOW);
    [[nodiscard]] static std::optional<std::string> ReadAllText(
        const std::string& path, uint64_t maxBytes = kDefaultMaxBytes, Links links = Links::FOLLOW);
};

} // namespace kwo::platform
