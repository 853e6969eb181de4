/*
 * Checks the TracerPid parsing on fixed status texts, then runs the whole check on the test
 * process itself: with the default probe, with a failing one and with the check switched off.
 */
#include "app/session/IntegrityCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kwo::test {
namespace {

TEST(IntegrityCheckTest, ReadsTheTracerPidLine)
{
    struct Case {
        const char* name;
        const char* status;
        std::optional<long> pid;
    };
    // A missing line or value must give nullopt and not 0, because 0 is the answer for a process
    // that is not traced.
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
    // Under a tracer the expectations below do not describe an ordinary run, so the test is
    // skipped.
    if (auto pid = IntegrityCheck::TracerPidOf(text.str()); pid && *pid != 0)
        GTEST_SKIP() << "running under a debugger or tracer";

    IntegrityCheck::CaptureBaseline();
    EXPECT_EQ(IntegrityCheck::DefaultProbe(), std::nullopt);
    EXPECT_EQ(IntegrityCheck::Run(), std::nullopt);

    IntegrityCheck::SetProbe([] { return std::optional<std::string>("tampered"); });
    EXPECT_EQ(IntegrityCheck::Run(), "tampered");
    // The failing probe is still set here, so the nullopt can only come from the switch.
    IntegrityCheck::SetEnabled(false);
    EXPECT_EQ(IntegrityCheck::Run(), std::nullopt) << "switched off for developers";
    // Both settings are made through static calls and would carry over into later tests.
    IntegrityCheck::SetEnabled(true);
    IntegrityCheck::SetProbe({});
}

} // namespace
} // namespace kwo::test
