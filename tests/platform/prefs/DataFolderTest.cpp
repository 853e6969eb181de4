#include "platform/prefs/DataFolder.h"

#include "platform/prefs/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

namespace kwo::platform {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : mName(name)
    {
        // Copies the old text before the change, because setenv may invalidate what getenv
        // returned. An unset variable leaves mOld empty, so the destructor unsets it again and
        // does not set it to an empty text.
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    // Kept as a bare pointer, so the name must outlive the object. The tests pass literals.
    const char* mName;
    std::optional<std::string> mOld;
};

TEST(DataFolderTest, ResolvesInOrderOfPrecedence)
{
    test::TempFolder temp;
    const std::string root = temp.Path().string();
    struct Case {
        const char* name;
        std::optional<std::string> cli, env, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"argument wins", root + "/cli", root + "/env", root + "/xdg", root + "/home", root + "/cli"},
        {"then the environment", std::nullopt, root + "/env", root + "/xdg", root + "/home", root + "/env"},
        {"empty argument is ignored", std::string(), root + "/env", std::nullopt, root + "/home",
            root + "/env"},
        {"then XDG", std::nullopt, std::nullopt, root + "/xdg", root + "/home", root + "/xdg/kwopin"},
        {"relative XDG is ignored", std::nullopt, std::nullopt, "rel/xdg", root + "/home",
            root + "/home/.local/share/kwopin"},
        {"empty environment is ignored", std::nullopt, std::string(), std::nullopt, root + "/home",
            root + "/home/.local/share/kwopin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("KWOPIN_DATA_DIR", c.env);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        const fs::path folder = ResolveDataFolder(c.cli);
        EXPECT_EQ(folder, fs::path(c.expected));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(test::ModeOf(folder), 0700u);
    }
}

TEST(DataFolderTest, RelativeArgumentBecomesAbsolute)
{
    test::TempFolder temp;
    const fs::path before = fs::current_path();
    fs::current_path(temp.Path());
    const fs::path folder = ResolveDataFolder(std::string("data/./here"));
    fs::current_path(before);
    EXPECT_EQ(folder, temp.Path() / "data" / "here");
    EXPECT_EQ(test::ModeOf(temp.Path() / "data"), 0700u);
}

TEST(DataFolderTest, LooseExistingFolderIsTightened)
{
    test::TempFolder temp;
    const fs::path folder = temp.Path() / "shared";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(ResolveDataFolder(folder.string()), folder);
    EXPECT_EQ(test::ModeOf(folder), 0700u);
}

TEST(DataFolderTest, ReadsDataDirFromArguments)
{
    struct Case {
        std::vector<const char*> argv;
        std::optional<std::string> expected;
    };
    // The last value given wins, a missing or empty value counts as none, and a longer option with
    // the same beginning does not match.
    const Case cases[] = {
        {{"kwopin"}, std::nullopt},
        {{"kwopin", "--data-dir", "/a"}, "/a"},
        {{"kwopin", "--data-dir=/b", "--headless"}, "/b"},
        {{"kwopin", "--data-dir", "/a", "--data-dir=/c"}, "/c"},
        {{"kwopin", "--data-dir"}, std::nullopt},
        {{"kwopin", "--data-dir="}, std::nullopt},
        {{"kwopin", "--data-directory=/x"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.size());
        // These vectors have no closing null pointer, unlike the argv of main, so only the count
        // may end the reading.
        EXPECT_EQ(DataDirFromArgs(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
    }
}

} // namespace
} // namespace kwo::platform
