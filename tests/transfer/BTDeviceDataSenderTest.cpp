/*
 * Checks how the sender compares UUIDs and builds its JSON, runs whole sends against a simulated
 * Bluetooth stack told to misbehave, and gives the message parser texts it must refuse. The send
 * tests take no real time: each frame advances the test clock, then steps the application and the
 * scheduler. StartSim has to come before the first send, because it installs the stack and makes
 * the sender anew. The test keeps its own pointer to the simulator, to set faults and to read
 * afterwards what the stack was asked to do.
 */
#include "PinDisplayProtocolTest.h"

#include "platform/ble/BleErrorTexts.h"
#include "platform/ble/SimulatedBleStack.h"
#include "store/PinDisplaySettings.h"
#include "transfer/PinDisplayMessage.h"

namespace kwo::test {
namespace {

using platform::SimulatedBleOptions;
using platform::SimulatedBleStack;

TEST(BTDeviceDataSenderTest, ShortUuidsWidenToTheBaseUuidAndCompareInAnyCase)
{
    // Four hex digits are widened into the base UUID, with surrounding white space and letter case
    // ignored. Three digits are not: "2a0" stays as it is and so differs from the long form beside
    // it.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"2a00", "00002a00-0000-1000-8000-00805f9b34fb", true},
        {" 2A00\t", "00002a00-0000-1000-8000-00805F9B34FB", true},
        {"49535343-FE7D-4AE5-8FA9-9FAFD205E455", "49535343-fe7d-4ae5-8fa9-9fafd205e455", true},
        {"2a00", "2a01", false},
        {"2a0", "00002a0-0000-1000-8000-00805f9b34fb", false},
        {"49535343-1e4d-4bd9-ba61-23c647249616", "49535343-fe7d-4ae5-8fa9-9fafd205e455", false},
        {"", "", true},
    };
    // Both directions are tried, since the comparison must not depend on which side is the short
    // form.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(BTDeviceDataSender::IsEqual(c.a, c.b), c.equal);
        EXPECT_EQ(BTDeviceDataSender::IsEqual(c.b, c.a), c.equal);
    }
    EXPECT_EQ(BTDeviceDataSender::FullUUID(" 180a "), "0000180a-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(BTDeviceDataSender::FullUUID(" abc "), "abc");
}

TEST(BTDeviceDataSenderTest, PropertiesTakeTheUtcFieldsAndTheInstallationsIdentifier)
{
    platform::Application app;
    PinDisplaySettings::Install("01234567-89ab-cdef-0123-456789abcdef");
    // The quote in the id must come out escaped, the 999 milliseconds are dropped, and numbers
    // carry no leading zeros (7, not 07). The whole text is compared because
    // PinDisplayMessage::Parse refuses other member orders and added white space.
    BTDeviceDataSender::DeviceProperties p(
        "ID\"1", "AB", platform::FromUtcDateTime({2024, 12, 31, 7, 5, 9, 999}));
    EXPECT_EQ(p.ToJson(),
        "{\"UUID\":\"01234567-89AB-CDEF-0123-456789ABCDEF\",\"DeviceId\":\"ID\\\"1\",\"AesKey\":\"AB\","
        "\"CurrentDateTime\":{\"Year\":2024,\"Month\":12,\"Day\":31,\"Hour\":7,\"Minute\":5,\"Second\":9}}");
}

// Faults only the simulated display can be told to show.
class SimulatedSendTest : public PinDisplayProtocolTest {
protected:
    void StartSim(SimulatedBleOptions options)
    {
        // Releasing a sender in mid-send shuts its stack down, so the old one goes before its
        // stack is replaced.
        mSender.reset();
        platform::BluetoothLE::Install(nullptr);
        mSim = std::make_shared<SimulatedBleStack>(std::move(options));
        platform::BluetoothLE::Install(mSim);
        mSender = std::make_shared<BTDeviceDataSender>(mCors);
    }
    void Frame(double dt = 1.0 / 60)
    {
        // The clock moves first, so that the application and the scheduler both see the new time
        // in this frame.
        mClock->Advance(dt);
        mApp->Step(static_cast<float>(dt));
        mCors->Update(UpdateType::NORMAL);
    }
    double SecondsUntilEnd(double limit = 20)
    {
        // Returns simulated seconds. The limit ends the loop for a send that hangs but reports no
        // failure itself, so callers check the sender's state afterwards.
        double t = 0;
        for (; t < limit && mSender->IsSending(); t += 1.0 / 60)
            Frame();
        return t;
    }
    std::shared_ptr<SimulatedBleStack> mSim;
};

TEST_F(SimulatedSendTest, ADisconnectAndAShutDownThatNeverAnswerAreAbandonedAfterThreeSecondsEach)
{
    SimulatedBleOptions o;
    o.mConfirmedWriteCount = 0;
    o.mConfirmDisconnect = false;
    o.mConfirmDeInitialize = false;
    StartSim(o);
    mSender->SendText("hello");
    // 120 frames are two simulated seconds, enough to reach the first write, which is never
    // confirmed. Cancelling then waits 3 s for the disconnect and 3 s for the shutdown, 6 s in
    // all; the tolerance of 0.1 s is six frames.
    for (int i = 0; i < 120; ++i)
        Frame();
    Cancel();
    const double t = SecondsUntilEnd();
    EXPECT_FALSE(mSender->IsSending());
    EXPECT_NEAR(t, 6.0, 0.1);
    EXPECT_FALSE(mSender->IsSendingSuccessful());
}

TEST_F(SimulatedSendTest, ALinkLostDuringTheBlocksEndsTheSendWithItsText)
{
    SimulatedBleOptions o;
    o.mDisconnectAfterWrites = 3;
    StartSim(o);
    // Long enough that blocks are still outstanding when the link drops after the third write.
    mSender->SendText(std::string(100, 'x'));
    SecondsUntilEnd();
    EXPECT_FALSE(mSender->IsSending());
    EXPECT_FALSE(mSender->IsSendingSuccessful());
    EXPECT_EQ(mSender->ErrorMsg(), platform::BleErrorTexts::mcConnectionLost);
    EXPECT_EQ(mSim->Display().mWrites.size(), 3u);
    EXPECT_FALSE(mSim->IsInitialized());
}

TEST_F(SimulatedSendTest, DataOnTheCharacteristicAlsoEndsTheSubscription)
{
    SimulatedBleOptions o;
    o.mAnswerSubscribeWithData = true;
    StartSim(o);
    mSender->SendText("hello");
    SecondsUntilEnd();
    EXPECT_TRUE(mSender->IsSendingSuccessful());
}

TEST_F(SimulatedSendTest, ASendStoppedFromOutsideStillShutsTheStackDown)
{
    StartSim({});
    mSim->Options().mConfirmedWriteCount = 0;
    mSender->SendText("hello");
    for (int i = 0; i < 120; ++i)
        Frame();
    // Without a live connection here, the checks at the end would hold even if releasing the
    // sender did nothing.
    ASSERT_TRUE(mSim->IsConnected());
    // The page going: its scheduler is disposed and its sender released.
    mCors->Dispose();
    // With the scheduler already disposed, no further frame can carry the send to its end, so the
    // release itself has to disconnect and shut down. The simulator outlives it through the test's
    // own pointer.
    mSender.reset();
    EXPECT_FALSE(mSim->IsConnected());
    EXPECT_FALSE(mSim->IsInitialized());
    EXPECT_EQ(mSim->Operations().back(), "DeInitialize");
}

TEST(PinDisplayMessageTest, RefusesWhatADisplayWouldNotTake)
{
    const std::string uuid = "4B574F50-494E-4449-5350-4C4159303031";
    const std::string when
        = "\"CurrentDateTime\":{\"Year\":2026,\"Month\":2,\"Day\":28,\"Hour\":0,\"Minute\":0,\"Second\":0}";
    const std::string good
        = "{\"UUID\":\"" + uuid + "\",\"DeviceId\":\"D1\",\"AesKey\":\"0011\"," + when + "}";
    std::string error;
    // The unchanged message must be accepted first; otherwise the refusals below could all stem
    // from a fault they have in common.
    ASSERT_TRUE(PinDisplayMessage::Parse(good, uuid, error)) << error;

    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        {"not JSON", "{\"UUID\":"},
        {"white space", "{ \"UUID\":\"" + uuid + "\",\"DeviceId\":\"D1\",\"AesKey\":\"0011\"," + when + "}"},
        {"members reordered",
            "{\"DeviceId\":\"D1\",\"UUID\":\"" + uuid + "\",\"AesKey\":\"0011\"," + when + "}"},
        {"a member missing", "{\"UUID\":\"" + uuid + "\",\"DeviceId\":\"D1\"," + when + "}"},
        {"a number for a text",
            "{\"UUID\":\"" + uuid + "\",\"DeviceId\":7,\"AesKey\":\"0011\"," + when + "}"},
        {"another identifier",
            "{\"UUID\":\"" + std::string(36, '0') + "\",\"DeviceId\":\"D1\",\"AesKey\":\"0011\"," + when
                + "}"},
        {"an empty id", "{\"UUID\":\"" + uuid + "\",\"DeviceId\":\"\",\"AesKey\":\"0011\"," + when + "}"},
        {"a key not hex", "{\"UUID\":\"" + uuid + "\",\"DeviceId\":\"D1\",\"AesKey\":\"00G1\"," + when + "}"},
        {"a quoted year",
            "{\"UUID\":\"" + uuid
                + "\",\"DeviceId\":\"D1\",\"AesKey\":\"0011\",\"CurrentDateTime\":{\"Year\":\"2026\","
                  "\"Month\":2,\"Day\":28,\"Hour\":0,\"Minute\":0,\"Second\":0}}"},
        {"February 30",
            "{\"UUID\":\"" + uuid
                + "\",\"DeviceId\":\"D1\",\"AesKey\":\"0011\",\"CurrentDateTime\":{\"Year\":2026,\"Month\":2,"
                  "\"Day\":30,\"Hour\":0,\"Minute\":0,\"Second\":0}}"},
        {"minute 60",
            "{\"UUID\":\"" + uuid
                + "\",\"DeviceId\":\"D1\",\"AesKey\":\"0011\",\"CurrentDateTime\":{\"Year\":2026,\"Month\":2,"
                  "\"Day\":1,\"Hour\":0,\"Minute\":60,\"Second\":0}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each time, so that the text left by an earlier case cannot satisfy the check for
        // a reason.
        error.clear();
        EXPECT_FALSE(PinDisplayMessage::Parse(c.json, uuid, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace kwo::test
