#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace kwo::platform {
namespace {

std::string AsText(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(Base64Test, MatchesRfc4648Vectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded);
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(AsText(*decoded), plain);
    }
}

TEST(Base64Test, UsesTheStandardAlphabetForAllBytes)
{
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    const std::string text = Base64Encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto back = Base64Decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
    // 20 random bytes make a 28-character salt text.
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>(20, 1)).size(), 28u);
}

TEST(Base64Test, SkipsBlanks)
{
    auto decoded = Base64Decode(" Zm9v\r\nYm\tFy \n");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(AsText(*decoded), "foobar");
}

TEST(Base64Test, RejectsInvalidText)
{
    const char* cases[] = {
        "Zm9v!", // character outside the alphabet
        "Zm9", // missing padding
        "Zg", // missing padding
        "Zg=", // short padding
        "Zg==Zg==", // data after the padding
        "Zm9v====", // padding where none belongs
        "Zm-v", // URL-safe alphabet
        "Zm_v", // URL-safe alphabet
        "Zm9v\v", // a blank that is not skipped
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Base64Decode(text));
    }
}

} // namespace
} // namespace kwo::platform
