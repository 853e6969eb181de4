/*
 * Checks how the identifier for the PIN display is read from an optional installation file. Each
 * test gets its own temporary folder and passes it to LoadInstallation, whose result tells whether
 * the file was usable, while UUID() gives the value then in force for the whole process.
 */
#include "store/PinDisplaySettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kwo::test {
namespace {

namespace fs = std::filesystem;

class PinDisplaySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array is needed because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kwo-pin-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mDir = pattern;
    }
    void TearDown() override { fs::remove_all(mDir); }
    void Write(const std::string& text)
    {
        std::ofstream(mDir / PinDisplaySettings::mcFileName, std::ios::binary) << text;
    }
    fs::path mDir;
};

TEST_F(PinDisplaySettingsTest, TheInstallationFileNamesTheIdentifierOrTheDefaultStays)
{
    const std::string def(PinDisplaySettings::mcDefaultUUID);
    // A missing file or member counts as usable and gives the default; a present but malformed
    // value gives the default and false. The misplaced hyphen keeps the length at 36, so checking
    // the length alone would miss it.
    struct Case {
        const char* what;
        const char* text; // nullptr: no file
        bool usable;
        std::string uuid;
    } cases[] = {
        {"no file", nullptr, true, def},
        {"no member", "{}", true, def},
        {"lower case is raised", "{\"UUID\":\"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d\"}", true,
            "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"},
        {"not canonical", "{\"UUID\":\"0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d\"}", false, def},
        {"hyphen misplaced", "{\"UUID\":\"0a1b2c3d4-e5f-6a7b-8c9d-0e1f2a3b4c5d\"}", false, def},
        {"a number", "{\"UUID\":7}", false, def},
        {"damaged", "{\"UUID\":", false, def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(mDir / PinDisplaySettings::mcFileName);
        if (c.text)
            Write(c.text);
        // Starts from a third value, so a default seen afterwards was really set by the load.
        PinDisplaySettings::Install("11111111-2222-3333-4444-555555555555");
        EXPECT_EQ(PinDisplaySettings::LoadInstallation(mDir), c.usable);
        EXPECT_EQ(PinDisplaySettings::UUID(), c.uuid);
    }
}

TEST_F(PinDisplaySettingsTest, ALinkIsNotFollowed)
{
    // The target holds a valid identifier, so the link itself is what causes the refusal.
    const fs::path target = mDir / "elsewhere.json";
    std::ofstream(target) << "{\"UUID\":\"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D\"}";
    fs::create_symlink(target, mDir / PinDisplaySettings::mcFileName);
    EXPECT_FALSE(PinDisplaySettings::LoadInstallation(mDir));
    EXPECT_EQ(PinDisplaySettings::UUID(), PinDisplaySettings::mcDefaultUUID);
}

} // namespace
} // namespace kwo::test
