#include "platform/device/DeviceFlags.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/File.h"
#include "platform/device/OS.h"
#include "platform/device/Permissions.h"
#include "platform/device/Screen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kwo::platform {
namespace {

class Device : public ::testing::Test {
protected:
    // Resetting before the test guards against settings left by tests outside this fixture;
    // resetting afterwards keeps this fixture's settings from reaching them.
    void SetUp() override { DeviceFlags::ResetAll(); }
    void TearDown() override { DeviceFlags::ResetAll(); }
};

TEST_F(Device, PermissionsAreGrantedUnlessDeniedAndRequestsAreCounted)
{
    EXPECT_TRUE(Permissions::Has(Permissions::kCamera));
    Permissions::Deny(Permissions::kCamera);
    EXPECT_FALSE(Permissions::Has(Permissions::kCamera));
    EXPECT_TRUE(Permissions::Has(Permissions::kBluetoothScan));
    Permissions::Request(Permissions::kCamera);
    Permissions::Request(Permissions::kCamera);
    EXPECT_FALSE(Permissions::Has(Permissions::kCamera)) << "a denied permission stays denied";
    // Both requests count although neither changed the outcome. The denial gives way only once
    // granting on request is switched on.
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 2);
    Permissions::SetGrantOnRequest(true);
    Permissions::Request(Permissions::kCamera);
    EXPECT_TRUE(Permissions::Has(Permissions::kCamera));
}

TEST_F(Device, FlagsSetTheStandInsAndLeaveOtherArguments)
{
    std::vector<std::string> args{"--headless", "--deny-permission", "android.permission.CAMERA",
        "--api-level", "30", "--landscape", "--language", "de_AT.UTF-8", "--data-dir", "/x"};
    EXPECT_EQ(DeviceFlags::Apply(args), std::nullopt);
    // Apply takes out the flags it knows together with their values and keeps the rest in order,
    // so another parser can handle what remains.
    EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--data-dir", "/x"}));
    EXPECT_FALSE(Permissions::Has(Permissions::kCamera));
    EXPECT_EQ(DeviceInfo::ApiLevel(), 30);
    EXPECT_FALSE(Screen::IsPortrait());
    EXPECT_EQ(DeviceInfo::SystemLanguage(), "de");
    EXPECT_EQ(DeviceInfo::SystemLanguageName(), "German");

    // A missing value, text for a number, a number with a tail, a negative size, and a locale that
    // names no language.
    const std::vector<std::vector<std::string>> bad{{"--api-level"}, {"--api-level", "abc"},
        {"--api-level", "33x"}, {"--memory-mb", "-5"}, {"--language", "C"}};
    // Copied per round because Apply edits the list it is given.
    for (auto b : bad) {
        SCOPED_TRACE(b.back());
        EXPECT_TRUE(DeviceFlags::Apply(b).has_value());
    }
}

TEST_F(Device, UnreadableApiLevelIsAnError)
{
    // 33 is the value after a reset. An empty level throws and does not fall back to it.
    EXPECT_EQ(DeviceInfo::ApiLevel(), 33);
    DeviceInfo::SetApiLevel(std::nullopt);
    EXPECT_THROW((void)DeviceInfo::ApiLevel(), std::runtime_error);
}

TEST_F(Device, LanguageComesFromTheFirstLocaleVariableSet)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "nl_NL", "de_DE.UTF-8", "nl"},
        {"bg_BG.UTF-8", "nl_NL", "de_DE", "bg"},
        {"", nullptr, "pt-BR", "pt"}, // empty counts as unset
        {"C", nullptr, "de_DE", "en"}, // "C" decides: no language
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "12_34", "en"},
    };
    // Same order as the members of Case and as the lookup, so one index serves names, values and
    // saved settings.
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Keeps copies, since a later setenv may invalidate the pointer from getenv. An empty optional
    // means the variable was not set and must be unset again at the end.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(vars[i]))
            saved[i] = v;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i)
            values[i] ? setenv(vars[i], values[i], 1) : unsetenv(vars[i]);
        // No reset happens between rows, so the variables must be read anew on each call. In the
        // "C" row the answer is "en" although LANG names German.
        EXPECT_EQ(DeviceInfo::SystemLanguage(), c.expected);
    }
    for (int i = 0; i < 3; ++i)
        saved[i] ? setenv(vars[i], saved[i]->c_str(), 1) : unsetenv(vars[i]);
    // An explicit language needs no environment variable, so this holds whatever was restored
    // above.
    DeviceInfo::SetSystemLanguage("bg");
    EXPECT_EQ(DeviceInfo::SystemLanguageName(), "Bulgarian");
}

TEST_F(Device, MemorySizeFromMeminfo)
{
    // 16318412 / 1024 is about 15935.95, and the fraction is dropped. A missing or non-numeric
    // MemTotal gives no value.
    EXPECT_EQ(DeviceInfo::ParseMemInfo("MemTotal:       16318412 kB\nMemFree: 1 kB\n"), 15935);
    EXPECT_EQ(DeviceInfo::ParseMemInfo("MemFree: 1 kB\n"), std::nullopt);
    EXPECT_EQ(DeviceInfo::ParseMemInfo("MemTotal: lots\n"), std::nullopt);
    EXPECT_GT(DeviceInfo::SystemMemoryMb(), 0);
    DeviceInfo::SetSystemMemoryMb(2048);
    EXPECT_EQ(DeviceInfo::SystemMemoryMb(), 2048);
}

TEST_F(Device, ScreenRotatesOnlyWhenTheAppAllowsIt)
{
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    const uint64_t before = Screen::ChangeCount();
    EXPECT_TRUE(Screen::Rotate());
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_GT(Screen::ChangeCount(), before);
    EXPECT_TRUE(Screen::Rotate());
    EXPECT_TRUE(Screen::IsPortrait());

    // From portrait, a turn needs one of the two landscape sides. With both switched off, Rotate
    // reports false and the size stays.
    Screen::SetAutorotateToLandscapeLeft(false);
    Screen::SetAutorotateToLandscapeRight(false);
    EXPECT_FALSE(Screen::Rotate());
    EXPECT_TRUE(Screen::IsPortrait());
    // Works although both landscape sides are switched off for autorotation: those switches limit
    // Rotate, not a direct request.
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(Screen::IsPortrait()) << "a requested orientation turns the screen at once";
    EXPECT_FALSE(Screen::Rotate()) << "a fixed orientation does not follow the phone";

    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::SleepTimeoutSetting(), SleepTimeout::NeverSleep);
}

TEST_F(Device, OpenUrlPassesOnlyWebAndRegisteredSchemes)
{
    std::vector<std::string> opened;
    // Records the address and opens nothing. It holds a reference to a local variable, so it must
    // not be called after this test has ended.
    OS::SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    OS::AllowUrlScheme("KwoPin");
    OS::AllowUrlScheme("file"); // never allowed
    // The rejected rows include a web address without a host, addresses with a space or line feed,
    // a leading dash and a bare path.
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/kwopin", true},
        {"HTTP://example.com", true},
        {"kwopin://id=5", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://exa mple.com", false},
        {"https://example.com\n--help", false},
        {"-https://x", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        EXPECT_EQ(OS::OpenUrl(c.url), c.opens);
        // A refused address must not reach the opener at all; a false result alone would not show
        // that.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
}

TEST_F(Device, ReadAllBytesReadsRegularFilesOnly)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kwo-device-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "data.bin";
    {
        // The temporary stream closes at the end of the statement, so the bytes are written before
        // the read. The length 4 is needed because the text contains a NUL.
        std::ofstream(file, std::ios::binary) << std::string("a\0b\xff", 4);
    }
    const auto fifo = dir / "pipe";
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a careless
    // read would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    auto bytes = File::ReadAllBytes(file.string());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{'a', 0, 'b', 0xff}));
    EXPECT_FALSE(File::ReadAllBytes((dir / "missing").string()));
    EXPECT_FALSE(File::ReadAllBytes(dir.string())) << "a folder";
    EXPECT_FALSE(File::ReadAllBytes(fifo.string())) << "a pipe must not block";
    // Four bytes exceed the limit of 3, and the result is empty instead of the first three bytes.
    EXPECT_FALSE(File::ReadAllBytes(file.string(), 3)) << "over the limit";
    EXPECT_EQ(File::ReadAllText(file.string())->size(), 4u);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kwo::platform
