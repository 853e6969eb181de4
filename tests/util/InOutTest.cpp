/*
 * Checks a recursive file listing against a real folder tree below the temp directory, and the
 * path helpers against literal lists. The fixture gives its test an empty root and removes it at
 * the end; Touch fills it with one-letter files and creates parent folders as needed.
 */
#include "util/InOut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kwo {
namespace {

namespace fs = std::filesystem;

struct InOutTest : ::testing::Test {
    fs::path root;
    void SetUp() override
    {
        root = fs::temp_directory_path()
            / ("kwo_inout_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left this folder behind, and its old files would show up
        // in the listing.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Touch(const fs::path& relative)
    {
        fs::create_directories((root / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything lists it.
        std::ofstream(root / relative) << "x";
    }
};

TEST_F(InOutTest, GetAllFilesListsSubfoldersFirstThenOwnMatches)
{
    Touch("top.txt");
    Touch("top.csv");
    Touch("a/one.txt");
    Touch("a/deep/two.txt");
    // The link points from a/loop back to the root; following it would find top.txt again as
    // a/loop/top.txt, and so on without end.
    fs::create_directory_symlink(root, root / "a" / "loop");
    const std::string folder = root.string();
    const std::vector<std::string> files = InOut::GetAllFiles(folder, "*.txt");
    const std::vector<std::string> expected
        = {folder + "/a/deep/two.txt", folder + "/a/one.txt", folder + "/top.txt"};
    EXPECT_EQ(files, expected) << "depth first, the link back up not followed";
    EXPECT_TRUE(InOut::GetAllFiles(folder, "*.none").empty());
    EXPECT_THROW((void)InOut::GetAllFiles(folder + "/missing", "*"), fs::filesystem_error);
}

TEST(InOutPathsTest, FoldersAndSlashes)
{
    // "a\b\y.txt" counts as the same folder as "a/b/x.txt", so a/b appears once. A bare file name
    // adds no folder, and a file directly under the root gives "/".
    EXPECT_EQ(InOut::GetFolders({"a/b/x.txt", "a\\b\\y.txt", "a/c/z.txt", "bare.txt", "/root.txt"}),
        (std::vector<std::string>{"/", "a/b", "a/c"}));
    EXPECT_EQ(InOut::ConvertSlashToBackslash({"a/b", "c"}), (std::vector<std::string>{"a\\b", "c"}));
    EXPECT_EQ(InOut::ConvertBackslashToSlash({"a\\b", "c"}), (std::vector<std::string>{"a/b", "c"}));
}

} // namespace
} // namespace kwo
