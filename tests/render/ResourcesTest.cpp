#include "render/Resources.h"
#include "gallery/ToolkitAtlas.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kwo::test {
namespace {

namespace atlas = gallery::toolkit_atlas;

// The build draws the sample resources into the folder a program finds
// beside itself; an installed program finds them the same way.
TEST(ResourcesTest, ProgramsFindThePackagedSamplesBesideThemselves)
{
    const char* env = std::getenv(Resources::kEnvironmentVariable);
    if (env && *env)
        GTEST_SKIP() << Resources::kEnvironmentVariable << " points elsewhere";
    EXPECT_EQ(Resources::Root().filename(), "resources");
    EXPECT_EQ(Resources::Root().parent_path().filename(), "kwopin");
    auto tex = Resources::LoadTexture(atlas::kResource);
    ASSERT_NE(tex, nullptr) << Resources::Root();
    EXPECT_EQ(tex->Width(), atlas::kSide);
    EXPECT_EQ(Resources::LoadTexture(atlas::kResource), tex) << "held textures are shared";
    // Digit 8 lights its middle bar; the blank first frame of the other sheet is empty.
    const int x = atlas::kDigits.x + 8 * atlas::kDigitWidth + atlas::kDigitWidth / 2;
    EXPECT_EQ(tex->GetPixel32(x, atlas::kDigits.y + atlas::kDigitHeight + atlas::kDigitHeight / 2).a, 255);
    EXPECT_EQ(tex->GetPixel32(atlas::kDigitsBlank.x + atlas::kDigitWidth / 2,
                     atlas::kDigitsBlank.y + atlas::kDigitHeight / 2)
                  .a,
        0);
    auto photo = Resources::LoadTexture(atlas::kPhotoResource);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->Width(), atlas::kPhotoSide);
}

TEST(ResourcesTest, EnvironmentVariableNamesAnotherFolder)
{
    const char* before = std::getenv(Resources::kEnvironmentVariable);
    const std::string kept = before ? before : "";
    ::setenv(Resources::kEnvironmentVariable, "/tmp/kwo-elsewhere", 1);
    EXPECT_EQ(Resources::Root(), "/tmp/kwo-elsewhere");
    EXPECT_EQ(Resources::LoadTexture("gallery/none", false), nullptr);
    if (before)
        ::setenv(Resources::kEnvironmentVariable, kept.c_str(), 1);
    else
        ::unsetenv(Resources::kEnvironmentVariable);
}

} // namespace
} // namespace kwo::test
