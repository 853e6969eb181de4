// What the crash child writes for one save generation, so the driver can
// tell the exact state a reopened store must hold.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kwo::platform::test {

inline constexpr int kCrashKeyCount = 8;

// Generation 0 is the empty store. Values vary in size (up to ~60 KB, so a
// save spans many pages) and one key comes and goes, so a torn save would
// show as keys of different generations or a wrong size.
inline std::map<std::string, std::string> CrashContent(int64_t generation)
{
    std::map<std::string, std::string> content;
    if (generation == 0)
        return content;
    const std::string g = std::to_string(generation);
    content["gen"] = g;
    for (int k = 0; k < kCrashKeyCount; ++k)
        content["k" + std::to_string(k)] = g + "/" + std::to_string(k);
    const size_t size = static_cast<size_t>(generation * 7919 % 60000);
    content["blob"] = std::string(size, static_cast<char>('a' + generation % 26)) + g;
    if (generation % 3 != 0)
        content["sometimes"] = g;
    return content;
}

} // namespace kwo::platform::test
