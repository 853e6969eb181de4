/*
 * Captures what the debug logger writes through a sink in the platform log and compares the level
 * and text of the lines. The sink and the enabled flag are global, so the fixture sets both before
 * a test and puts them back afterwards. A build that is not a development build is expected to
 * write nothing, and both tests then return early.
 */
#include "util/DebugScript.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kwo {
namespace {

using platform::Log;
using platform::LogLevel;

struct DebugScriptTest : ::testing::Test {
    std::vector<std::pair<LogLevel, std::string>> lines;
    void SetUp() override
    {
        DebugScript::DebugEnabledFlag = true;
        // The line arrives as a string_view, so it is copied into a std::string that outlives the
        // call.
        Log::SetSink([this](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it must not stay installed once the fixture is
        // destroyed.
        Log::SetSink({});
        DebugScript::DebugEnabledFlag = true;
    }
};

// Counts how often it is turned into text.
struct Probe {
    // A pointer, because the stream operator takes the probe as const and still has to count
    // outside it.
    int* conversions;
};
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Probe& probe)
{
    ++*probe.conversions;
    return out << "probe";
}

TEST_F(DebugScriptTest, WritesEachLevelWithTheTextFormOfTheMessage)
{
    DebugScript::Log("SystemMemory", 2048);
    DebugScript::Log(1.5);
    DebugScript::LogWarning("plain");
    DebugScript::LogWarning(std::string("count"), 'c');
    DebugScript::LogError(std::string_view("failed"));
    DebugScript::LogError("code", -3);
    if (!platform::IsDevelopmentBuild()) {
        EXPECT_TRUE(lines.empty()) << "a release build writes nothing, whatever the flag";
        return;
    }
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Info, "SystemMemory 2048"},
        {LogLevel::Info, "1.5"},
        {LogLevel::Warning, "plain"},
        {LogLevel::Warning, "count c"},
        {LogLevel::Error, "failed"},
        {LogLevel::Error, "code -3"},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(DebugScriptTest, DisabledFlagWritesNothingAndComposesNothing)
{
    int conversions = 0;
    DebugScript::DebugEnabledFlag = false;
    EXPECT_FALSE(DebugScript::IsWriting());
    DebugScript::Log(Probe{&conversions});
    DebugScript::LogWarning("text", Probe{&conversions});
    DebugScript::LogError(Probe{&conversions});
    EXPECT_TRUE(lines.empty());
    // Zero conversions shows that the message was never composed, not merely dropped after
    // formatting.
    EXPECT_EQ(conversions, 0);

    DebugScript::DebugEnabledFlag = true;
    DebugScript::Log("text", Probe{&conversions});
    if (!platform::IsDevelopmentBuild()) {
        EXPECT_TRUE(lines.empty()) << "a release build writes nothing, whatever the flag";
        EXPECT_EQ(conversions, 0);
        return;
    }
    // The same counter now reaches 1, so the probe does count and the zero above means something.
    // It also shows that the text is composed just once.
    EXPECT_EQ(conversions, 1);
    // An ASSERT, since the next line indexes the list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, "text probe");
}

} // namespace
} // namespace kwo
