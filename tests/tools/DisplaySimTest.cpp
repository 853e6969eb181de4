// The PIN-display simulator: how it reassembles the writes of a message,
// and how the program starts (or refuses to) on a bus.
#include "DisplayMessage.h"

#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kwo::tool::test {
namespace {

using namespace std::chrono_literals;
using Outcome = DisplayMessageAssembler::Outcome;
using Bytes = std::vector<uint8_t>;

// The length goes ahead as four bytes, highest first: Prefix(41) yields 0, 0, 0, 41.
Bytes Prefix(uint32_t n)
{
    return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
}

// Round parentheses matter: with braces the vector would hold two elements, n and 'x', instead of
// n times 'x'. The filler lets a complete body be compared with a plain string of 'x'.
Bytes Block(size_t n)
{
    return Bytes(n, 'x');
}

TEST(DisplayMessageAssembler, TakesALengthThenBlocksAndRefusesWhatADisplayCouldNotRead)
{
    struct Case {
        const char* what;
        std::vector<Bytes> writes;
        Outcome last;
        size_t bodySize; // when complete
    };
    const Case cases[] = {
        {"40 bytes: two full blocks", {Prefix(40), Block(20), Block(20)}, Outcome::COMPLETE, 40},
        {"41 bytes: the rest in a third", {Prefix(41), Block(20), Block(20), Block(1)}, Outcome::COMPLETE,
            41},
        {"a message still coming", {Prefix(41), Block(20)}, Outcome::BLOCK, 0},
        {"a short block before the end", {Prefix(30), Block(10), Block(20)}, Outcome::REFUSED, 0},
        {"a block over 20 bytes", {Prefix(30), Block(21)}, Outcome::REFUSED, 0},
        {"more than announced", {Prefix(5), Block(6)}, Outcome::REFUSED, 0},
        {"no length first", {Block(20)}, Outcome::REFUSED, 0},
        {"a length of 0", {Prefix(0)}, Outcome::REFUSED, 0},
        {"a length beyond what a display holds", {Prefix(DisplayMessageAssembler::mcMaxLength + 1)},
            Outcome::REFUSED, 0},
        {"a fresh length after a refusal", {Prefix(5), Block(6), Prefix(3), Block(3)}, Outcome::COMPLETE, 3},
        {"a second message after the first", {Prefix(2), Block(2), Prefix(1), Block(1)}, Outcome::COMPLETE,
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new assembler for each row, but one for the writes within a row. That is how the last
        // two rows show that a refusal or a finished message leaves it ready for the next length.
        DisplayMessageAssembler assembler;
        Outcome outcome = Outcome::LENGTH;
        for (const Bytes& write : c.writes) {
            outcome = assembler.Take(write);
        }
        // Just the outcome of the last write counts here; the refusal of Block(6) in the "fresh
        // length" row, for example, passes unchecked on the way.
        EXPECT_EQ(outcome, c.last);
        // The problem text must be there exactly when the last write was refused, so a later good
        // message has to clear an earlier text.
        EXPECT_EQ(assembler.Problem().empty(), c.last != Outcome::REFUSED) << assembler.Problem();
        if (c.last == Outcome::COMPLETE) {
            EXPECT_EQ(assembler.Body(), std::string(c.bodySize, 'x'));
        }
    }
}

TEST(DisplayMessageAssembler, ALinkLostMidMessageSaysHowFarItGot)
{
    DisplayMessageAssembler assembler;
    EXPECT_EQ(assembler.Abandon(), "");
    assembler.Take(Prefix(45));
    assembler.Take(Block(20));
    // 45 bytes were announced and one block of 20 arrived. Abandon also drops the partial message,
    // so the next call has nothing to report.
    EXPECT_EQ(assembler.Abandon(), "Nachricht unvollständig: 20 von 45 Bytes");
    EXPECT_EQ(assembler.Abandon(), "");
    // Were the old length still in force, this block would count as bytes 21 to 40 and be
    // accepted.
    EXPECT_EQ(assembler.Take(Block(20)), Outcome::REFUSED) << "a block without its length";
}

TEST(DisplaySimProgram, RefusesWithOneLineWhatItCannotServe)
{
    kwo::test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    // This simulator has to live through the whole loop and be ready before it: the last row is
    // refused because this one already holds org.bluez.
    kwo::test::DisplaySimProcess first(bus, {});
    ASSERT_TRUE(first.Ready()) << first.Errors();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {"an unknown option", {"--address", bus.Address(), "--colour"}, "unbekannte Option --colour"},
        {"a count that is none", {"--address", bus.Address(), "--confirm-count", "-1"}, "erwartet eine Zahl"},
        {"no bus named", {}, "kein Bus"},
        {"org.bluez taken on that bus", {"--address", bus.Address()}, "org.bluez auf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto errFile = bus.Folder() / "refused.err";
        // The rows share one error file; a line left by the row before could otherwise satisfy
        // this one.
        std::filesystem::remove(errFile);
        // The bus variable is overridden for the child, so the result does not hang on the
        // environment the tests run in.
        kwo::test::ChildProcess sim(
            KWOPIN_DISPLAY_SIM_PATH, c.args, errFile, {{"DBUS_SYSTEM_BUS_ADDRESS", ""}});
        EXPECT_EQ(sim.WaitForExit(5s), 1);
        std::ifstream in(errFile);
        std::string line, more;
        std::getline(in, line);
        EXPECT_NE(line.find(c.error), std::string::npos) << line;
        // A second line, even an empty one, fails the test.
        EXPECT_FALSE(std::getline(in, more)) << more;
    }
}

} // namespace
} // namespace kwo::tool::test
