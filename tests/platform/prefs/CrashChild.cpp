// Saves the store in a loop until killed, reporting each save that returned
// as an 8-byte generation number on the given file descriptor.
#include "platform/prefs/PrefsStore.h"

#include "platform/prefs/CrashContent.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using namespace kwo::platform;
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_crash_child DATA_FOLDER REPORT_FD\n");
        return 2;
    }
    const int reportFd = std::atoi(argv[2]);
    auto store = PrefsStore::Open(argv[1]);
    if (!store)
        return 3;
    const std::string start = store->GetString("gen", "0");
    int64_t generation = 0;
    std::from_chars(start.data(), start.data() + start.size(), generation);
    for (;;) {
        ++generation;
        const auto content = test::CrashContent(generation);
        if (!content.count("sometimes"))
            store->DeleteKey("sometimes");
        for (const auto& [key, value] : content)
            store->SetString(key, value);
        if (!store->Save())
            return 4;
        if (write(reportFd, &generation, sizeof generation) != sizeof generation)
            return 5;
    }
}
