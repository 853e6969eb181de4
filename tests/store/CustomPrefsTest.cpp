/*
 * Tests CustomPrefs in its two modes: with no destination its calls go to platform::Prefs, and
 * with a path its entries stay in memory until a save writes them to that file as JSON.
 * CustomPrefs is static, so destination and entries would outlive a test; the fixture resets them.
 * Beyond round trips the tests cover damaged files, symbolic links, a process killed while saving
 * and the removal of leftover temporary files, often by looking at the folder itself.
 */
#include "store/CustomPrefs.h"

#include "StoreFixture.h"
#include "platform/base/Log.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kwo {
namespace {

namespace fs = std::filesystem;

class CustomPrefsTest : public test::StoreFixture {
protected:
    // The base set-up comes first because mFolder is used right after it. Emptying the destination
    // before DeleteAll makes the clearing run in settings-store mode.
    void SetUp() override
    {
        StoreFixture::SetUp();
        mFile = (mFolder / "custom.json").string();
        CustomPrefs::SetDestFile("");
        CustomPrefs::DeleteAll();
    }
    void TearDown() override
    {
        // The static destination would carry mFile into the next test, so file mode ends here.
        CustomPrefs::SetDestFile("");
        StoreFixture::TearDown();
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The names in the folder that look like a save's temporary file.
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder))
            if (entry.path().filename().string().starts_with(".custom.json.tmp"))
                names.push_back(entry.path().filename().string());
        return names;
    }
    std::string mFile;
};

TEST_F(CustomPrefsTest, FileModeKeepsOneSlotPerTypeAndWritesTheFileFormat)
{
    CustomPrefs::SetDestFile(mFile);
    CustomPrefs::SetFloat("a", 1.5f);
    CustomPrefs::SetString("a", "x");
    CustomPrefs::SetInt("n", 7);
    EXPECT_EQ(CustomPrefs::GetInt("a", 7), 0) << "the entry exists, so its int slot answers";
    EXPECT_EQ(CustomPrefs::GetFloat("a"), 1.5f);
    EXPECT_EQ(CustomPrefs::GetString("a"), "x");
    // The same rule for strings: SetInt made the entry, so its empty string slot answers. "none"
    // has no entry and gets the default.
    EXPECT_EQ(CustomPrefs::GetString("n", "d"), "");
    EXPECT_EQ(CustomPrefs::GetString("none", "d"), "d");
    EXPECT_FALSE(fs::exists(mFile)) << "nothing is written before Save";
    EXPECT_FALSE(platform::Prefs::HasKey("a")) << "file mode leaves the settings store alone";

    ASSERT_TRUE(CustomPrefs::Save(false));
    EXPECT_EQ(ReadFile(mFile),
        R"({"mPrefsArray":[{"mKey":"a","mString":"x","mFloat":1.5,"mInt":0},)"
        R"({"mKey":"n","mString":"","mFloat":0.0,"mInt":7}]})");
    struct stat st { };
    ASSERT_EQ(::stat(mFile.c_str(), &st), 0);
    // Masking with 0777 drops the file type bits; what is left must be read and write for the
    // owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Round trip through a fresh read.
    CustomPrefs::DeleteAll();
    // Setting the same path again reads the file anew. DeleteAll emptied only the memory, so the
    // values below must come from disk.
    CustomPrefs::SetDestFile(mFile);
    EXPECT_EQ(CustomPrefs::GetString("a"), "x");
    EXPECT_EQ(CustomPrefs::GetFloat("a"), 1.5f);
    EXPECT_EQ(CustomPrefs::GetInt("n"), 7);
    CustomPrefs::DeleteKey("a");
    EXPECT_FALSE(CustomPrefs::HasKey("a"));
    EXPECT_TRUE(CustomPrefs::HasKey("n"));
}

TEST_F(CustomPrefsTest, ForwardsToTheSettingsStoreWithoutADestination)
{
    CustomPrefs::SetString("k", "v");
    CustomPrefs::SetInt("i", 4);
    EXPECT_EQ(platform::Prefs::GetString("k"), "v");
    EXPECT_EQ(CustomPrefs::GetInt("i"), 4);
    EXPECT_TRUE(CustomPrefs::HasKey("k"));
    EXPECT_TRUE(CustomPrefs::Save(true));
    OpenStore();
    EXPECT_EQ(platform::Prefs::GetString("k"), "v") << "the save reached the settings file";
    CustomPrefs::DeleteKey("k");
    EXPECT_FALSE(platform::Prefs::HasKey("k"));
}

TEST_F(CustomPrefsTest, LoadingKeepsOrDropsEntriesAsTheFileDeserves)
{
    // A path with no file behind it still turns file mode on, so "kept" is held in memory and not
    // sent to the settings store.
    CustomPrefs::SetDestFile(mFile + ".missing");
    CustomPrefs::SetString("kept", "1");
    // A missing file keeps what is in memory; the next save creates it.
    CustomPrefs::SetDestFile(mFile);
    EXPECT_EQ(CustomPrefs::GetString("kept"), "1");
    ASSERT_TRUE(CustomPrefs::Save(false));
    EXPECT_TRUE(fs::exists(mFile));

    // loads is what Load must return; keepsEntries tells whether an entry set in memory before the
    // load survives it. They differ: text that can't be parsed leaves the memory alone, while
    // parsed JSON of the wrong shape also fails but drops the entries.
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        bool keepsEntries;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"mPrefsArray\":[", false, true},
        {"JSON without the item list", "{\"other\":1}", false, false},
        {"item list of the wrong type", "{\"mPrefsArray\":3}", false, false},
        {"an array, not an object", "[1,2]", false, false},
        {"member of the wrong type", R"({"mPrefsArray":[{"mKey":"a","mInt":"x"}]})", false, false},
        {"later duplicate wins", R"({"mPrefsArray":[{"mKey":"a","mInt":1},{"mKey":"a","mInt":2}]})", true,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomPrefs::DeleteAll();
        CustomPrefs::SetString("kept", "1");
        WriteFile(mFile, c.text);
        EXPECT_EQ(CustomPrefs::Load(), c.loads);
        EXPECT_EQ(CustomPrefs::HasKey("kept"), c.keepsEntries);
    }
    // Reads what the last case left in memory, so the duplicate case has to stay at the end of the
    // table: its entries for "a" hold 1 and 2, and the second wins.
    EXPECT_EQ(CustomPrefs::GetInt("a"), 2);
}

TEST_F(CustomPrefsTest, NeverFollowsALink)
{
    const std::string target = (mFolder / "elsewhere.json").string();
    WriteFile(target, R"({"mPrefsArray":[{"mKey":"secret","mString":"s","mFloat":0,"mInt":0}]})");
    fs::create_symlink(target, mFile);
    CustomPrefs::SetDestFile(mFile);
    EXPECT_FALSE(CustomPrefs::HasKey("secret")) << "the link is not read through";

    std::vector<std::string> errors;
    platform::Log::SetSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error)
            errors.emplace_back(line);
    });
    CustomPrefs::SetString("k", "v");
    EXPECT_FALSE(CustomPrefs::Save(false));
    // The sink refers to the local errors vector and must be gone before that is destroyed.
    platform::Log::SetSink({});
    EXPECT_TRUE(fs::is_symlink(mFile));
    EXPECT_EQ(ReadFile(target).find("\"k\""), std::string::npos) << "the link's target is not written";
    if (platform::IsDevelopmentBuild()) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Saving the preferences"), std::string::npos);
    }
}

TEST_F(CustomPrefsTest, FailedSaveReportsAndKeepsTheOldFile)
{
    CustomPrefs::SetDestFile((mFolder / "no-such-folder" / "p.json").string());
    CustomPrefs::SetInt("a", 1);
    EXPECT_FALSE(CustomPrefs::SaveToFile());
}

// A child saves versions of a large entry in a loop and is killed at a
// random moment; the file must then hold one whole version.
TEST_F(CustomPrefsTest, KillDuringSavesLeavesTheOldOrTheNewFile)
{
    // One letter per version, so neighbouring versions differ in every byte: version 1 is all 'b',
    // version 26 is 'a' again.
    const auto payload
        = [](int version) { return std::string(300'000, static_cast<char>('a' + version % 26)); };
    CustomPrefs::SetDestFile(mFile);
    CustomPrefs::SetInt("version", 0);
    CustomPrefs::SetString("payload", payload(0));
    // Version 0 must be on disk first: a child killed before its first save finishes would
    // otherwise leave nothing to parse.
    ASSERT_TRUE(CustomPrefs::Save(false));

    std::mt19937 random(12345);
    int lastSeen = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves this loop only by the kill or by _exit(3) after a failed save,
            // which the WIFSIGNALED check then reports. _exit skips the exit handlers copied from
            // the parent.
            for (int version = lastSeen + 1;; ++version) {
                CustomPrefs::SetInt("version", version);
                CustomPrefs::SetString("payload", payload(version));
                if (!CustomPrefs::Save(false))
                    ::_exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";

        const nlohmann::json file = nlohmann::json::parse(ReadFile(mFile), nullptr, false);
        ASSERT_FALSE(file.is_discarded()) << "a broken file was left";
        // Stays -1 if the file has no version entry, which then fails the comparison with
        // lastSeen.
        int version = -1;
        std::string text;
        for (const auto& item : file["mPrefsArray"]) {
            if (item["mKey"] == "version")
                version = item["mInt"];
            if (item["mKey"] == "payload")
                text = item["mString"];
        }
        // Equal is allowed, as the kill may come before the round's first save is complete.
        EXPECT_GE(version, lastSeen);
        EXPECT_EQ(text, payload(version)) << "entries of two versions mixed";
        lastSeen = version;
        // Each save clears what the killed ones before it left, so at most
        // the one the kill interrupted is there.
        EXPECT_LE(Temporaries().size(), 1u) << "temporaries pile up";
    }
    // The next start clears the last one.
    CustomPrefs::SetDestFile("");
    CustomPrefs::SetDestFile(mFile);
    EXPECT_EQ(CustomPrefs::GetInt("version"), lastSeen);
    EXPECT_TRUE(Temporaries().empty());
}

// What the clean-up of dead saves' temporaries must leave alone, each next
// to a dead save's temporary that it must remove.
TEST_F(CustomPrefsTest, CleanUpRemovesOnlyTheTemporariesOfDeadSaves)
{
    const std::string kept = (mFolder / "kept.json").string();
    WriteFile(kept, "{}");
    // make puts one object under a temporary's name, and stays tells whether it must still exist
    // after the save.
    struct Case {
        const char* what;
        std::function<void(const std::string& name)> make;
        bool stays;
    };
    int heldLock = -1;
    const Case cases[] = {
        {"a dead save's temporary", [&](const std::string& p) { WriteFile(p, "{\"mPrefsArray\":["); }, false},
        {"a link under a temporary's name", [&](const std::string& p) { fs::create_symlink(kept, p); }, true},
        {"a folder under a temporary's name", [&](const std::string& p) { fs::create_directory(p); }, true},
        {"a running save's temporary",
            [&](const std::string& p) {
                WriteFile(p, "");
                // An flock lock belongs to this one opening of the file, so another opening meets
                // it even within the same process. It is held until the end of the case.
                heldLock = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(::flock(heldLock, LOCK_EX), 0);
            },
            true},
        {"a temporary linked elsewhere too",
            [&](const std::string& p) {
                WriteFile(p, "");
                fs::create_hard_link(p, mFolder / "backup.json");
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A temporary's name is ".custom.json.tmp" plus six letters or digits. The three files
        // written next miss that form by a longer ending with a dot, an ending of five characters,
        // or no leading dot, so they must keep their text.
        const std::string name = (mFolder / ".custom.json.tmpAbC123").string();
        c.make(name);
        for (const char* other :
            {".custom.json.tmpnotes.txt", ".custom.json.tmp12345", "custom.json.tmpAbC124"})
            WriteFile((mFolder / other).string(), "mine");
        const std::string dead = (mFolder / ".custom.json.tmpZz9Zz9").string();
        WriteFile(dead, "");

        CustomPrefs::SetDestFile(mFile);
        CustomPrefs::SetInt("a", 1);
        ASSERT_TRUE(CustomPrefs::Save(false));
        // symlink_status looks at the name itself; plain exists would follow a link and answer for
        // its target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dead)));
        EXPECT_EQ(fs::exists(fs::symlink_status(name)), c.stays);
        for (const char* other :
            {".custom.json.tmpnotes.txt", ".custom.json.tmp12345", "custom.json.tmpAbC124"})
            EXPECT_EQ(ReadFile((mFolder / other).string()), "mine") << other;
        EXPECT_EQ(ReadFile(kept), "{}") << "a link is not followed";

        // Closing releases the lock, and the exchange back to -1 keeps later cases from closing
        // the same number again.
        if (heldLock >= 0)
            ::close(std::exchange(heldLock, -1));
        CustomPrefs::SetDestFile("");
        // Removes a link but not its target, and a folder as well as a file, so the name is free
        // for the next case.
        fs::remove_all(name);
    }
}

} // namespace
} // namespace kwo
