// kwopin-tool write-display on the simulated stack: exit 0 only when the
// display confirmed the last block, one clear line and exit 1 otherwise.
#include "ToolFixture.h"

namespace kwo::tool::test {
namespace {

class WriteDisplayToolTest : public KwopinToolTest {
protected:
    fs::path StoreWithDevice()
    {
        const fs::path dir = InitialisedStore();
        // The 17 characters of the name are padded by hand to the label's 24. The label is handed
        // over as a line of text, not as a command-line argument.
        const auto r
            = Admin({"add-label"}, dir, Label("PIN000000042", "Halle 3 Automat 7       ", "007") + "\n");
        EXPECT_EQ(r.mExitCode, 0) << r.mErr;
        return dir;
    }
};

TEST_F(WriteDisplayToolTest, AConfirmedWriteEndsWithExitZero)
{
    const fs::path dir = StoreWithDevice();
    const auto r = Admin({"write-display", "--id", "PIN000000042", "--ble", "sim"}, dir);
    EXPECT_EQ(r.mExitCode, 0) << r.mErr;
    EXPECT_EQ(r.mOut, "An das PIN-Display geschrieben: PIN000000042\n");
}

TEST_F(WriteDisplayToolTest, EveryFailureIsOneLineAndExitOne)
{
    const fs::path dir = StoreWithDevice();
    // The word behind "sim:" picks the fault to simulate. Cases that wait for something that never
    // comes carry a short time-out, 0.5 or 0.2 seconds, to keep the run quick.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string stdinText;
        std::string errorPart;
    } cases[] = {
        {"adapter off", {"--id", "PIN000000042", "--ble", "sim:adapter-off"}, kAdmin,
            "Bluetooth ist ausgeschaltet"},
        {"no display in time", {"--id", "PIN000000042", "--ble", "sim:no-display", "--timeout", "0.5"},
            kAdmin, "Kein PIN-Display \"KWO Pin Display\""},
        {"never confirmed", {"--id", "PIN000000042", "--ble", "sim:no-confirm", "--timeout", "0.2"}, kAdmin,
            "nicht bestätigt"},
        {"unknown device", {"--id", "NOPE", "--ble", "sim"}, kAdmin, "Kein Gerät mit der ID NOPE"},
        {"wrong password", {"--id", "PIN000000042", "--ble", "sim"}, "falsch", "Passwort"},
        {"no id", {"--ble", "sim"}, kAdmin, "--id"},
        {"bad backend", {"--id", "PIN000000042", "--ble", "radio"}, kAdmin, "--ble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"write-display"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The password differs from case to case, so it is passed to Tool directly; the line end
        // is added here, not in the table.
        const auto r = Tool(WithDataDir(args, dir), c.stdinText + "\n");
        ExpectOneLineError(r);
        // The expected part ties the failure to its cause; without it, a case that failed for some
        // other reason would still pass.
        EXPECT_NE(r.mErr.find(c.errorPart), std::string::npos) << r.mErr;
    }
}

} // namespace
} // namespace kwo::tool::test
