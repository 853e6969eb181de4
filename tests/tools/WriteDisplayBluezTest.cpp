// kwopin-tool write-display over the real BlueZ backend, on a private bus
// with the display simulator: the display gets the device and shows the
// tool's own code for it; every failure is one line and exit 1.
#include "ToolFixture.h"

#include "support/PrivateBus.h"

namespace kwo::tool::test {
namespace {

using namespace std::chrono_literals;
using kwo::test::DisplaySimProcess;
using kwo::test::PrivateBus;

constexpr const char* kId = "PIN000000042";

class WriteDisplayBluezTest : public KwopinToolTest {
protected:
    fs::path StoreWithDevice()
    {
        const fs::path dir = InitialisedStore();
        const auto r = Admin({"add-label"}, dir, Label(kId, "Halle 3 Automat 7       ", "007") + "\n");
        EXPECT_EQ(r.mExitCode, 0) << r.mErr;
        return dir;
    }
    ToolResult WriteDisplay(const fs::path& dir, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args{"write-display", "--id", kId};
        args.insert(args.end(), more.begin(), more.end());
        return Tool(WithDataDir(args, dir), kAdmin + "\n", {{"DBUS_SYSTEM_BUS_ADDRESS", mBus.Address()}});
    }

    PrivateBus mBus;
};

TEST_F(WriteDisplayBluezTest, TheDisplayShowsTheToolsCodeForTheDeviceWritten)
{
    ASSERT_FALSE(mBus.Address().empty());
    DisplaySimProcess sim(mBus, {});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path dir = StoreWithDevice();
    const auto r = WriteDisplay(dir);
    EXPECT_EQ(r.mExitCode, 0) << r.mErr;
    EXPECT_EQ(r.mOut, std::string("An das PIN-Display geschrieben: ") + kId + "\n");
    ASSERT_TRUE(sim.WaitForLine(std::string("Gerät ") + kId, 2s)) << ::testing::PrintToString(sim.Lines());
    const auto shown = sim.WaitForLine("Code ", 2s);
    ASSERT_TRUE(shown);
    // "Code 2026-12-24T18:15Z 1234": the display's minute and its code.
    const std::string minute = shown->substr(5, 17);
    const auto code = Tool({"code", "--id", kId, "--utc", minute}, kKey + "\n");
    ASSERT_EQ(code.mExitCode, 0) << code.mErr;
    EXPECT_EQ(code.mOut, shown->substr(shown->size() - 4) + "\n");
    for (const auto& line : sim.Lines()) {
        EXPECT_FALSE(line.starts_with("Warnung") || line.starts_with("Nachricht abgelehnt")) << line;
    }
}

TEST_F(WriteDisplayBluezTest, EveryFailureIsOneLineAndExitOne)
{
    ASSERT_FALSE(mBus.Address().empty());
    const fs::path dir = StoreWithDevice();
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> simOptions; // none: no org.bluez on the bus
        std::vector<std::string> toolOptions;
        std::string errorPart;
    };
    const Case cases[] = {
        {"no Bluetooth service", std::nullopt, {}, "Der Bluetooth-Dienst ist nicht erreichbar"},
        {"no adapter", std::vector<std::string>{"--no-adapter"}, {}, "Kein Bluetooth-Adapter"},
        {"adapter off", std::vector<std::string>{"--adapter-off"}, {}, "Bluetooth ist ausgeschaltet"},
        {"no display in time", std::vector<std::string>{"--no-display"}, {"--timeout", "1"},
            "Kein PIN-Display \"KWO Pin Display\""},
        // The time-out also bounds finding the display: on a busy machine one
        // second can pass before discovery answers, which is another failure.
        {"never confirmed", std::vector<std::string>{"--no-confirm"}, {"--timeout", "4"}, "nicht bestätigt"},
        {"the link dropped", std::vector<std::string>{"--disconnect-after", "3"}, {}, "abgebrochen"},
        // A write that finds the services gone and the link not yet
        // reported down is the same dropped link.
        {"services gone before the link",
            std::vector<std::string>{"--disconnect-after", "1", "--services-first", "3000"}, {},
            "abgebrochen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sim = DisplaySimProcess::StartIf(mBus, c.simOptions);
        ASSERT_TRUE(!sim || sim->Ready()) << sim->Errors();
        const auto r = WriteDisplay(dir, c.toolOptions);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find(c.errorPart), std::string::npos) << r.mErr;
    }
}

} // namespace
} // namespace kwo::tool::test
