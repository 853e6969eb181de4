/*
 * Tests the reading of the tracer line from a process status text, the probe behind Run with its
 * off switch, and the notice taken of a replaced program file. The last of these takes two tests:
 * one copies the running test program to a temporary folder and starts it with an environment
 * variable set, and the other does its work only inside that copy, so the real test program is
 * never touched. In both tests that use the default probe, the baseline is captured first.
 */
#include "session/IntegrityCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kwo::test {
namespace {

TEST(IntegrityCheckTest, ReadsTheTracerPidLine)
{
    struct Case {
        const char* name;
        const char* status;
        // Keeps "no tracer", which is 0, apart from "no value could be read", which is empty.
        std::optional<long> pid;
    };
    const Case cases[] = {
        {"not traced", "Name:\tkwopin\nState:\tS (sleeping)\nTracerPid:\t0\nUid:\t1000\n", 0},
        {"traced", "Name:\tkwopin\nTracerPid:\t4242\n", 4242},
        {"line missing", "Name:\tkwopin\nState:\tR\n", std::nullopt},
        {"value missing", "TracerPid:\t\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntegrityCheck::TracerPidOf(c.status), c.pid);
    }
}

TEST(IntegrityCheckTest, PassesInAnOrdinaryRunAndCanBeSwitchedOff)
{
    std::ifstream status("/proc/self/status");
    std::stringstream text;
    text << status.rdbuf();
    // A debugger would rightly trip the default probe, so the test is skipped instead of failing
    // under one.
    if (auto pid = IntegrityCheck::TracerPidOf(text.str()); pid && *pid != 0)
        GTEST_SKIP() << "running under a debugger or tracer";

    IntegrityCheck::CaptureBaseline();
    EXPECT_EQ(IntegrityCheck::DefaultProbe(), std::nullopt);
    EXPECT_EQ(IntegrityCheck::Run(), std::nullopt);

    IntegrityCheck::SetProbe([] { return std::optional<std::string>("tampered"); });
    EXPECT_EQ(IntegrityCheck::Run(), "tampered");
    // The probe that reports tampering is still set here, so an empty result can only come from
    // the switch.
    IntegrityCheck::SetEnabled(false);
    EXPECT_EQ(IntegrityCheck::Run(), std::nullopt) << "switched off for developers";
    IntegrityCheck::SetEnabled(true);
    // Switch and probe are static and shared by the whole test program, so both are put back for
    // the tests that follow.
    IntegrityCheck::SetProbe({});
}

// Runs in a copy of this test program started by the test below: it notes
// its program file, then puts another file in its place, as an attacker
// swapping the app while it sits in the background would.
TEST(IntegrityCheckTest, ChildSeesItsProgramFileReplaced)
{
    if (!std::getenv("KWOPIN_INTEGRITY_CHILD"))
        GTEST_SKIP() << "runs only in the copy started by ReplacedProgramFileIsNoticed";
    IntegrityCheck::CaptureBaseline();
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    ASSERT_EQ(IntegrityCheck::DefaultProbe(), std::nullopt);
    const std::filesystem::path swapped = self.string() + ".new";
    std::filesystem::copy_file(self, swapped);
    // Renaming puts a new file under the old name, whereas writing into the file of a running
    // program is refused by Linux. The bytes are the same, so the probe cannot go by content
    // alone.
    std::filesystem::rename(swapped, self);
    EXPECT_EQ(IntegrityCheck::DefaultProbe(), "the program file was replaced while running");
}

TEST(IntegrityCheckTest, ReplacedProgramFileIsNoticed)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto dir
        = std::filesystem::temp_directory_path() / ("kwopin-integrity-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto copy = dir / "copy";
    std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), copy);
    const std::string command = "KWOPIN_INTEGRITY_CHILD=1 " + copy.string()
        + " --gtest_filter=IntegrityCheckTest.ChildSeesItsProgramFileReplaced > " + (dir / "out.txt").string()
        + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream out(dir / "out.txt");
    std::stringstream text;
    text << out.rdbuf();
    EXPECT_EQ(status, 0) << text.str();
    // The exit status is also 0 when the child test is skipped or the filter matches nothing, so
    // the output has to show that one test passed.
    EXPECT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kwo::test
