/*
 * Runs the built program at KWOPIN_PATH through the shell and checks how it ends and what it
 * prints. One table of command lines drives the test, and its cases share one temporary folder, so
 * a later start can meet the data an earlier one left. After the last run the test opens the data
 * folder's store itself to see what the program saved there.
 */
#include "platform/prefs/PrefsStore.h"
#include "session/TimeWatchdogScript.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kwo::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun RunProgram(const std::string& args, const fs::path& dir)
{
    const fs::path out = dir / "out.txt";
    // The order matters: stdout goes to the file first, then stderr follows it, so error messages
    // are captured too. Each run overwrites out.txt.
    const std::string command = std::string(KWOPIN_PATH) + " " + args + " > " + out.string() + " 2>&1";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not the exit code, so it is unpacked here. Anything but a
    // normal exit becomes -1, which no case expects.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

TEST(ProgramTest, StartsHeadlessOnItsDataFolderAndRefusesWhatItCannotUse)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("kwopin-program-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A plain file where the data folder should be: no store can be opened.
    std::ofstream(dir / "not-a-folder") << "x";

    struct Case {
        const char* name;
        std::string args;
        // 0 for a completed run, 2 for a refused command line, 1 for a data folder that cannot be
        // opened.
        int status;
        const char* outputHas;
    };
    const Case cases[] = {
        {"first start",
            "--headless --data-dir " + (dir / "data").string() + " --screenshot " + (dir / "a.png").string(),
            0, ""},
        {"unknown flag", "--headless --frobnicate", 2, "unknown option: --frobnicate"},
        {"flag without its value", "--headless --data-dir", 2, "--data-dir needs a value"},
        {"data folder is a file", "--headless --data-dir " + (dir / "not-a-folder").string(), 1,
            "cannot be opened"},
        {"no camera",
            "--headless --camera none --data-dir " + (dir / "data").string() + " --screenshot "
                + (dir / "b.png").string(),
            0, ""},
        {"camera file missing", "--headless --camera " + (dir / "no-such.png").string(), 2,
            "--camera: no such file or device"},
        {"camera turned by an odd angle", "--headless --camera none --camera-rotation 45", 2,
            "--camera-rotation must be 0, 90, 180 or 270, not 45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.args, dir);
        EXPECT_EQ(run.status, c.status) << run.output;
        // An empty outputHas is found at position 0, so those cases accept any output.
        EXPECT_NE(run.output.find(c.outputHas), std::string::npos) << run.output;
    }
    EXPECT_GT(fs::file_size(dir / "a.png"), 1000u);
    // The app ran on the store of its data folder, not on a stand-in.
    auto store = platform::PrefsStore::Open(dir / "data");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->HasKey(TimeWatchdogScript::mcTimeWatchdogKey))
        << "the watchdog's first pass saved the store";
    // Releases the store before its folder is deleted.
    store.reset();
    fs::remove_all(dir);
}

} // namespace
} // namespace kwo::test
