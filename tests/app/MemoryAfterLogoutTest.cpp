// After an administrator logout no device key and no decrypted device id
// or name may stay readable anywhere in the process: not in the rows and
// labels that showed them, not in the renderer's text pictures, not in
// freed temporaries on the heap or the stack. The test reads its own
// memory the way a core dump would show it.
//
// The plain values never exist in this process before the app decrypts
// them: a forked child stores the devices, and this process keeps only
// masked copies of them to search for.
#include "AppHarness.h"

#include "platform/base/Secret.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/DeviceListManagerScript.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kwo::test {
namespace {

constexpr uint8_t kMask = 0x5a;
constexpr int kDeviceCount = 100;

// Every plain value starts with a marker of its kind, so the search looks
// for a handful of markers and compares whole values only where one is found.
constexpr const char* kNameMarker = "Qz7Gerät ";
constexpr const char* kIdMarker = "QZ7-";
constexpr const char* kKeyMarker = "C0DE5EC7";

// The plain values of device i, written through `put` one character at a
// time (masked in this process, plain in the child that stores them).
template <class Put> void Name(int i, Put put)
{
    for (const char* p = kNameMarker; *p; ++p)
        put(*p);
    // Long enough to live on the heap, not inside a string object.
    const char* words[] = {"Nord", "Süd", "Ost", "West"};
    for (const char* p = words[i % 4]; *p; ++p)
        put(*p);
    put(' ');
    put(static_cast<char>('A' + i % 26));
    put(static_cast<char>('0' + i / 10 % 10));
    put(static_cast<char>('0' + i % 10));
    put('x');
}
template <class Put> void Id(int i, Put put)
{
    // Twelve characters: short enough to sit inside a string object, on
    // the stack or in a component, where no allocator sees it.
    for (const char* p = kIdMarker; *p; ++p)
        put(*p);
    const int value = (i * 7919 + 13) % 100000000;
    for (int divisor = 10000000; divisor > 0; divisor /= 10)
        put(static_cast<char>('0' + value / divisor % 10));
}
template <class Put> void Key(int i, Put put, bool lower)
{
    static const char* hex = "0123456789ABCDEF";
    static const char* hexLower = "0123456789abcdef";
    const char* digits = lower ? hexLower : hex;
    for (const char* p = kKeyMarker; *p; ++p)
        put(lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(*p))) : *p);
    uint32_t state = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
    for (int n = 0; n < 24; ++n) {
        state = state * 1664525u + 1013904223u;
        put(digits[state >> 28]);
    }
}

std::string Masked(const std::function<void(std::function<void(char)>)>& write)
{
    std::string out;
    write([&](char c) { out.push_back(static_cast<char>(c ^ kMask)); });
    return out;
}

// What the search looks for: a masked marker and the masked values that
// start with it.
struct Kind {
    std::string what;
    std::string marker;
    std::vector<std::string> values;
};

std::vector<Kind> Needles()
{
    auto masked = [](const char* text) {
        std::string out;
        for (const char* p = text; *p; ++p)
            out.push_back(static_cast<char>(*p ^ kMask));
        return out;
    };
    std::vector<Kind> kinds
        = {{"name", masked(kNameMarker), {}}, {"id", masked(kIdMarker), {}}, {"key", masked(kKeyMarker), {}},
            {"key in lower case", masked("c0de5ec7"), {}}, {"key bytes", std::string(), {}}};
    for (int i = 0; i < kDeviceCount; ++i) {
        kinds[0].values.push_back(Masked([&](auto put) { Name(i, put); }));
        kinds[1].values.push_back(Masked([&](auto put) { Id(i, put); }));
        kinds[2].values.push_back(Masked([&](auto put) { Key(i, put, false); }));
        kinds[3].values.push_back(Masked([&](auto put) { Key(i, put, true); }));
        // The sixteen bytes the key text stands for.
        const std::string text = kinds[2].values.back();
        std::string bytes;
        for (size_t n = 0; n + 1 < text.size(); n += 2) {
            auto nibble = [](char masked) {
                const char c = static_cast<char>(masked ^ kMask);
                return c <= '9' ? c - '0' : c - 'A' + 10;
            };
            bytes.push_back(static_cast<char>((nibble(text[n]) << 4 | nibble(text[n + 1])) ^ kMask));
        }
        kinds[4].values.push_back(bytes);
    }
    kinds[4].marker = kinds[4].values[0].substr(0, 4); // C0 DE 5E C7
    return kinds;
}

// Every readable mapping of this process, read through /proc/self/mem into
// a buffer of its own (left out of the search), masked there and searched
// for the masked markers.
class MemoryScan {
public:
    MemoryScan()
    {
        mBuffer = static_cast<char*>(
            ::mmap(nullptr, kChunk + kOverlap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~MemoryScan() { ::munmap(mBuffer, kChunk + kOverlap); }

    // Values of `kinds` found in memory, as "kind #index" lines.
    std::vector<std::string> Find(const std::vector<Kind>& kinds)
    {
        std::vector<std::vector<bool>> found(kinds.size());
        for (size_t k = 0; k < kinds.size(); ++k)
            found[k].assign(kinds[k].values.size(), false);
        const int mem = ::open("/proc/self/mem", O_RDONLY);
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            uintptr_t begin = 0, end = 0;
            char perms[5] = {};
            if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) != 3 || perms[0] != 'r')
                continue;
            if (line.find("[vvar") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
                continue;
            const auto self = reinterpret_cast<uintptr_t>(mBuffer);
            if (begin <= self && self < end)
                continue;
            ScanRange(mem, begin, end, kinds, found);
        }
        ::close(mem);
        std::vector<std::string> out;
        for (size_t k = 0; k < kinds.size(); ++k)
            for (size_t i = 0; i < found[k].size(); ++i)
                if (found[k][i])
                    out.push_back(kinds[k].what + " #" + std::to_string(i));
        return out;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    static constexpr size_t kOverlap = 64;

    void ScanRange(int mem, uintptr_t begin, uintptr_t end, const std::vector<Kind>& kinds,
        std::vector<std::vector<bool>>& found)
    {
        for (uintptr_t at = begin; at < end; at += kChunk) {
            const size_t want = std::min<uintptr_t>(kChunk + kOverlap, end - at);
            const ssize_t got = ::pread(mem, mBuffer, want, static_cast<off_t>(at));
            if (got <= 0)
                continue;
            for (ssize_t n = 0; n < got; ++n)
                mBuffer[n] = static_cast<char>(mBuffer[n] ^ kMask);
            for (size_t k = 0; k < kinds.size(); ++k)
                Search(std::string_view(mBuffer, static_cast<size_t>(got)), kinds[k], found[k]);
        }
    }

    static void Search(std::string_view data, const Kind& kind, std::vector<bool>& found)
    {
        // The buffer now holds memory masked: a masked marker in it is a
        // plain marker in memory.
        for (size_t pos = data.find(kind.marker); pos != std::string_view::npos;
             pos = data.find(kind.marker, pos + 1))
            for (size_t i = 0; i < kind.values.size(); ++i)
                if (!found[i] && data.substr(pos, kind.values[i].size()) == kind.values[i])
                    found[i] = true;
    }

    char* mBuffer = nullptr;
};

// Stores both passwords and the devices in `folder`, in a child process, so
// that this process never holds a plain value before the app decrypts it.
void SeedInChild(const std::string& folder)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 1;
        {
            platform::Harness::Options options;
            options.dataFolder = folder;
            AppHarness seeder(options);
            std::vector<AppHarness::SeedDevice> devices;
            for (int i = 0; i < kDeviceCount; ++i) {
                AppHarness::SeedDevice d;
                Name(i, [&](char c) { d.name.push_back(c); });
                d.placeNr = std::to_string(i + 1);
                Id(i, [&](char c) { d.id.push_back(c); });
                Key(
                    i, [&](char c) { d.key.push_back(c); }, false);
                devices.push_back(std::move(d));
            }
            seeder.Seed(devices);
            code = ::testing::Test::HasFailure() ? 1 : 0;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "seeding child failed";
}

TEST(MemoryAfterLogoutTest, NoDeviceNameIdOrKeyStaysReadableAfterTheAdministratorLogsOut)
{
#ifndef KWO_WIPE_ON_FREE
    GTEST_SKIP()
        << "a sanitizer build keeps the sanitizer's allocator, which leaves freed blocks as they are";
#endif
    char pattern[] = "/tmp/kwopin-memory-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_NO_FATAL_FAILURE(SeedInChild(folder));
    const std::vector<Kind> kinds = Needles();
    MemoryScan scan;
    {
        platform::Harness::Options options;
        options.dataFolder = folder;
        AppHarness app(options);
        app.AttachRenderer();
        app.Boot();
        app.LogInFully();
        auto* list = app.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(app.StepUntil([&] { return list->Rows().size() == kDeviceCount; }, 30));
        // A code page decrypts a key and an id.
        list->Rows().front()->DeviceButton->Press();
        app.Settle();
        ASSERT_EQ(app.CurrentPage(), "CodeInfoPage");
        app.Press("BackButton");
        app.Settle();

        // The control: while logged in the search finds the shown names,
        // and a key the test holds on the heap for a moment.
        std::string heldKey = DeviceListManagerScript::Instance()->GetDeviceList().back()->AesKey();
        const auto loggedIn = scan.Find(kinds);
        platform::Wipe(heldKey);
        size_t names = 0;
        bool key = false;
        for (const auto& hit : loggedIn) {
            names += hit.rfind("name ", 0) == 0;
            key = key || hit.rfind("key #", 0) == 0;
        }
        EXPECT_GE(names, 10u) << "the search must see the names the rows show";
        EXPECT_TRUE(key) << "the search must see a key held in memory";

        app.Main().AdminLogout();
        app.Settle();
        ASSERT_EQ(app.CurrentPage(), "AdminLoginPage");
        app.Step(5);

        std::string left;
        for (const auto& hit : scan.Find(kinds))
            left += hit + "\n";
        EXPECT_EQ(left, "") << "readable after the logout";
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
} // namespace kwo::test
