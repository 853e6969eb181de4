/*
 * Writes typed arguments into the path of a URL, reads them back by name, and checks which URLs
 * reach the platform's opener. An argument takes two segments, "m" with the name and then a type
 * letter with the value, as in /mLevel/i3. The scheme, the path, the opener and the allowed
 * schemes are global state, so the fixture resets them around each test.
 */
#include "util/OpenUrlScript.h"

#include "platform/device/OS.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kwo {

enum class UrlColor { RED, GREEN };
// The texts listed here are what stands in the URL for an enum value. A specialisation has to live
// in the namespace of its template, so this stands outside the anonymous namespace.
template <> struct EnumNames<UrlColor> {
    static constexpr std::array<std::pair<UrlColor, std::string_view>, 2> kNames{
        {{UrlColor::RED, "RED"}, {UrlColor::GREEN, "GREEN"}}};
};

namespace {

struct OpenUrlScriptTest : ::testing::Test {
    std::vector<std::string> opened;
    void SetUp() override
    {
        platform::OS::Reset();
        // Records the URL instead of launching anything, and reports success to the caller.
        platform::OS::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        OpenUrlScript::SetScheme("");
        OpenUrlScript::SetSchemeSpecificPart("");
    }
    // The opener captures this fixture, so it must not stay registered after the test.
    void TearDown() override { platform::OS::Reset(); }
};

TEST_F(OpenUrlScriptTest, BuildsTypedArgumentsAndReadsThemBack)
{
    OpenUrlScript::SetScheme("kwopin");
    // Set starts a new path while Add appends to it, so Set has to come first. The braces fix the
    // argument's type, which picks the letter: int32_t gives i, uint8_t gives b.
    OpenUrlScript::SetSchemeSpecificPart("Level", int32_t{3});
    OpenUrlScript::AddSchemeSpecificPart("Data", std::vector<uint8_t>{1, 2});
    OpenUrlScript::AddSchemeSpecificPart("Color", UrlColor::GREEN);
    OpenUrlScript::AddSchemeSpecificPart("Name", std::string("abc"));
    OpenUrlScript::AddSchemeSpecificPart("Byte", uint8_t{255});
    OpenUrlScript::AddSchemeSpecificPart("Minus", int32_t{-7});
    OpenUrlScript::AddSchemeSpecificPart("Other", 1.5);
    OpenUrlScript::AddSchemeSpecificPart("", int32_t{1});
    // Each byte of the vector carries its own b, hence b1b2. The double has no type letter and
    // leaves its name with an empty segment, and the argument without a name adds nothing, so the
    // text ends in /mOther/.
    EXPECT_EQ(OpenUrlScript::GetSchemeSpecificPart(),
        "/mLevel/i3/mData/b1b2/mColor/sGREEN/mName/sabc/mByte/b255/mMinus/i-7/mOther/");
    const std::string url = OpenUrlScript::GetUrl();
    // Two slashes follow the colon and the third one begins the path.
    EXPECT_EQ(url.substr(0, 10), "kwopin:///");

    EXPECT_EQ(OpenUrlScript::DeserializeUrl<int32_t>(url, "Level"), 3);
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<std::vector<uint8_t>>(url, "Data"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<UrlColor>(url, "Color"), UrlColor::GREEN);
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<std::string>(url, "Name"), "abc");
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<uint8_t>(url, "Byte"), 255);
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<int32_t>(url, "Minus"), -7);
}

TEST_F(OpenUrlScriptTest, SegmentsThatDoNotReadGiveNone)
{
    // Each value must be read whole or not at all: 12x does not pass as 12, and 256 does not wrap
    // to 0. H holds a good number, so there it is the requested type that fails.
    const std::string url = "app:///mA/i12x/mB/b256/mC/sBLUE/mD/s/mE//mF/i99999999999/mG/b1bb2/mH/i3";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<int32_t>(url, "A")) << "digits then junk";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<uint8_t>(url, "B")) << "past a byte";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<UrlColor>(url, "C")) << "no such member";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<UrlColor>(url, "D")) << "empty name";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<int32_t>(url, "E")) << "empty segment";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<int32_t>(url, "F")) << "past 32 bits";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<std::vector<uint8_t>>(url, "G")) << "empty element";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<std::string>(url, "H")) << "a number is no text";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<int32_t>(url, "Z")) << "absent name";
    EXPECT_FALSE(OpenUrlScript::DeserializeUrl<int32_t>("app:///mH", "H")) << "name without a segment";
}

TEST_F(OpenUrlScriptTest, TextWithSlashesAndBlanksTravelsWhole)
{
    OpenUrlScript::SetScheme("kwopin");
    // Left unescaped, the slash would split the value into two segments, and the percent sign
    // could be taken for the start of an escape.
    OpenUrlScript::SetSchemeSpecificPart("Path", std::string("a/b c%d\xc3\xa4"));
    OpenUrlScript::AddSchemeSpecificPart("Next", int32_t{1});
    const std::string url = OpenUrlScript::GetUrl();
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<std::string>(url, "Path"), "a/b c%d\xc3\xa4");
    // Reading the argument behind it shows that the slash in Path did not shift the later
    // segments.
    EXPECT_EQ(OpenUrlScript::DeserializeUrl<int32_t>(url, "Next"), 1);
    platform::OS::AllowUrlScheme("kwopin");
    EXPECT_TRUE(platform::OS::IsOpenableUrl(url)) << url;
}

TEST_F(OpenUrlScriptTest, OpensOnlyThroughTheUrlService)
{
    EXPECT_FALSE(OpenUrlScript::OpenUrl()) << "empty scheme";
    OpenUrlScript::SetScheme("file");
    // The form with one argument takes the path as it is, without a name or type letter.
    OpenUrlScript::SetSchemeSpecificPart("/etc/passwd");
    EXPECT_FALSE(OpenUrlScript::OpenUrl()) << "refused by the platform";
    OpenUrlScript::SetScheme("kwopin");
    OpenUrlScript::SetSchemeSpecificPart("Level", int32_t{3});
    EXPECT_FALSE(OpenUrlScript::OpenUrl()) << "a scheme the app has not allowed";
    // The URL is the one just refused; only the list of allowed schemes changes, so that list
    // decides.
    platform::OS::AllowUrlScheme("kwopin");
    EXPECT_TRUE(OpenUrlScript::OpenUrl());
    // A single entry also shows that none of the three refused calls reached the opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"kwopin:///mLevel/i3"}));
}

} // namespace
} // namespace kwo
