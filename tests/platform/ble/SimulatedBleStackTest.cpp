/*
 * Checks the option parser of the simulated Bluetooth stack and then the stack itself, driven
 * through the static BluetoothLE calls as a client would use them. The Rig installs a stack, moves
 * a fake clock with every frame and notes each answer as a string. Tests compare those answers
 * with what the simulated display recorded: its writes, whole messages and problems. A connection
 * has to be made before writing, and frames have to run before the answers are read.
 */
#include "platform/ble/SimulatedBleStack.h"
#include "platform/base/Clock.h"
#include "platform/ble/BleErrorTexts.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/scene/Application.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kwo::platform::test {
namespace {

using Sim = SimulatedBleStack;

TEST(SimulatedBleOptions, ParsesTheFaultsAndRefusesWhatItDoesNotKnow)
{
    std::string error;
    // "other" may be given more than once; each one adds an entry, in the order written.
    auto o = SimulatedBleOptions::Parse(
        "name=Other Display,adapter-off,confirm=3,disconnect-after=5,slow=0.25,other=,other=Band", error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->mDisplayName, "Other Display");
    EXPECT_EQ(o->mStart, SimulatedBleOptions::StartResult::ADAPTER_OFF);
    EXPECT_EQ(o->mConfirmedWriteCount, 3);
    EXPECT_EQ(o->mDisconnectAfterWrites, 5);
    EXPECT_DOUBLE_EQ(o->mConfirmDelaySeconds, 0.25);
    EXPECT_EQ(o->mOtherPeripherals, (std::vector<std::string>{"", "Band"}));

    // A negative or unreadable number, a missing one, an unknown word, a value for an option that
    // takes none, and an option lacking its value.
    for (const char* bad : {"confirm=-1", "confirm=x", "slow=", "slow=-2", "loud", "no-display=1", "name"}) {
        SCOPED_TRACE(bad);
        // Emptied so that the text of the previous case cannot pass for this one's. The new text
        // must quote the refused input.
        error.clear();
        EXPECT_FALSE(SimulatedBleOptions::Parse(bad, error));
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// One stack driven through BluetoothLE, with the answers counted.
struct Rig {
    Application app;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<Sim> sim;
    std::vector<std::string> seen;

    explicit Rig(SimulatedBleOptions options = {})
    {
        // The clock is set before the stack is installed, so the app never runs a frame of the
        // test on another clock.
        app.SetClock(clock);
        sim = std::make_shared<Sim>(std::move(options));
        BluetoothLE::Install(sim);
    }
    void Frame(double seconds = 1.0 / 60)
    {
        // Time moves before the step, so that whatever the step runs already sees the new time.
        clock->Advance(seconds);
        app.Step(static_cast<float>(seconds));
    }
    void Connect()
    {
        // A frame follows each of the two calls, so the start is dealt with before the connection
        // is asked for. If the start fails, the connection is requested all the same and must add
        // nothing to `seen`.
        BluetoothLE::Initialize(
            true, false, [this] { seen.push_back("init"); },
            [this](const std::string& e) { seen.push_back("error " + e); });
        Frame();
        BluetoothLE::ConnectToPeripheral(std::string(Sim::mcDisplayAddress), {}, {}, {});
        Frame();
    }
    void Write(std::vector<uint8_t> bytes)
    {
        // No frame is run here, so a test can make several writes in a row and then decide how
        // much time passes.
        const int n = static_cast<int>(bytes.size());
        BluetoothLE::WriteCharacteristic(std::string(Sim::mcDisplayAddress), std::string(Sim::mcDataService),
            std::string(Sim::mcDataCharacteristic), bytes, n, true,
            [this](auto&) { seen.push_back("written"); });
    }
};

TEST(SimulatedBleStack, ReassemblesALengthPrefixedMessageAndNamesWhatIsWrong)
{
    Rig rig;
    rig.Connect();
    // Announces 25 bytes, which the next two writes fill with 20 and 5.
    rig.Write({0, 0, 0, 25});
    rig.Write(std::vector<uint8_t>(20, 'a'));
    rig.Write(std::vector<uint8_t>(5, 'b'));
    rig.Frame();
    ASSERT_EQ(rig.sim->Display().mMessages.size(), 1u);
    EXPECT_EQ(rig.sim->Display().mMessages[0], std::string(20, 'a') + "bbbbb");
    EXPECT_TRUE(rig.sim->Display().mProblems.empty());
    EXPECT_EQ(std::count(rig.seen.begin(), rig.seen.end(), "written"), 3);

    // No message is open at this point, so a write must be a four-byte length; two bytes are noted
    // as a problem.
    rig.Write({'x', 'y'});
    rig.Write({0, 0, 0, 30});
    // One byte more than the 20 used above. The block is noted as a problem but still counts
    // towards the 30 announced, hence "21 of 30" at the disconnect.
    rig.Write(std::vector<uint8_t>(21, 'c'));
    BluetoothLE::DisconnectPeripheral(std::string(Sim::mcDisplayAddress), {});
    const auto& problems = rig.sim->Display().mProblems;
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "a write of 2 bytes without a length");
    EXPECT_EQ(problems[1], "a block of 21 bytes");
    EXPECT_EQ(problems[2], "disconnected after 21 of 30 bytes");
}

TEST(SimulatedBleStack, FaultsShowAsTheClientWouldMeetThem)
{
    {
        SCOPED_TRACE("adapter off");
        SimulatedBleOptions o;
        o.mStart = SimulatedBleOptions::StartResult::ADAPTER_OFF;
        Rig rig(o);
        rig.Connect();
        // The whole list is compared, so this also shows that no "init" came.
        EXPECT_EQ(rig.seen, (std::vector<std::string>{"error " + std::string(BleErrorTexts::mcAdapterOff)}));
    }
    {
        SCOPED_TRACE("two writes confirmed, then silence");
        SimulatedBleOptions o;
        o.mConfirmedWriteCount = 2;
        Rig rig(o);
        rig.Connect();
        // Only the number of confirmations matters here, so the same four bytes are sent each
        // time.
        for (int i = 0; i < 4; ++i)
            rig.Write({0, 0, 0, 1});
        rig.Frame();
        EXPECT_EQ(std::count(rig.seen.begin(), rig.seen.end(), "written"), 2);
    }
    {
        SCOPED_TRACE("link dropped after the second write");
        SimulatedBleOptions o;
        o.mDisconnectAfterWrites = 2;
        Rig rig(o);
        rig.Connect();
        rig.Write({0, 0, 0, 40});
        rig.Write(std::vector<uint8_t>(20, 'a'));
        // The link is gone after the second write. This third one is neither confirmed nor
        // recorded, and the loss is reported after both confirmations.
        rig.Write(std::vector<uint8_t>(20, 'a'));
        rig.Frame();
        EXPECT_EQ(rig.seen,
            (std::vector<std::string>{
                "init", "written", "written", "error " + std::string(BleErrorTexts::mcConnectionLost)}));
        EXPECT_EQ(rig.sim->Display().mWrites.size(), 2u);
    }
    {
        SCOPED_TRACE("slow confirmation waits for the app's clock");
        SimulatedBleOptions o;
        o.mConfirmDelaySeconds = 0.5;
        Rig rig(o);
        rig.Connect();
        rig.Write({0, 0, 0, 1});
        // 20 frames of 0.02 make 0.4 seconds, short of the 0.5 set above. The ten frames that
        // follow bring it to 0.6, and the confirmation is there.
        for (int i = 0; i < 20; ++i)
            rig.Frame(0.02);
        EXPECT_EQ(std::count(rig.seen.begin(), rig.seen.end(), "written"), 0);
        for (int i = 0; i < 10; ++i)
            rig.Frame(0.02);
        EXPECT_EQ(std::count(rig.seen.begin(), rig.seen.end(), "written"), 1);
    }
}

TEST(SimulatedBleStack, AConfirmationStillDueIsDroppedByDeInitialize)
{
    SimulatedBleOptions o;
    o.mConfirmDelaySeconds = 0.1;
    Rig rig(o);
    rig.Connect();
    rig.Write({0, 0, 0, 1});
    BluetoothLE::DeInitialize([&] { rig.seen.push_back("deinit"); });
    // 0.4 seconds pass, four times the delay, so a confirmation that had survived would show up in
    // the list.
    for (int i = 0; i < 20; ++i)
        rig.Frame(0.02);
    EXPECT_EQ(rig.seen, (std::vector<std::string>{"init", "deinit"}));
}

} // namespace
} // namespace kwo::platform::test
