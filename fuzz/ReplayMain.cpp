// Runs a fuzz target over seed files outside libFuzzer.
//
// The normal build links each target with this main so ctest feeds it the
// committed corpus: a target that stops compiling, or a seed that starts
// crashing, shows up in every test run, not only when someone fuzzes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    if (RunFile(entry.path()) != 0) {
                        return 1;
                    }
                    ++files;
                }
            }
        } else {
            if (RunFile(arg) != 0) {
                return 1;
            }
            ++files;
        }
    }
    if (files == 0) {
        std::fprintf(stderr, "no seed inputs given\n");
        return 1;
    }
    std::printf("replayed %d inputs\n", files);
    return 0;
}
