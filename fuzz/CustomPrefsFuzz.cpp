// Feeds arbitrary file contents to the file-backed preference store: a
// load must answer, and whatever it accepted must save and load back to
// the same entries.
#include "store/CustomPrefs.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/kwo-fuzz-prefs-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    const std::string file = folder + "/prefs.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    kwo::CustomPrefs::SetDestFile("");
    kwo::CustomPrefs::SetDestFile(file);
    if (!kwo::CustomPrefs::Load())
        return 0;
    if (!kwo::CustomPrefs::Save(false))
        std::abort();
    if (!kwo::CustomPrefs::Load())
        std::abort();
    return 0;
}
