// What a PIN display receives from the client, and how a send ends, for
// every backend the suite is instantiated with (see BleRig.h).
#include "PinDisplayProtocolTest.h"

#include "platform/base/Log.h"
#include "platform/ble/BleErrorTexts.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/PinDisplaySettings.h"
#include "transfer/PinDisplayMessage.h"

#include <algorithm>
#include <mutex>

namespace kwo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins the writes from index `from` on. Passing 1 skips the length and leaves the message body; a
// start past the end gives no bytes.
Bytes Concat(const std::vector<Bytes>& writes, size_t from)
{
    Bytes all;
    for (size_t i = from; i < writes.size(); ++i)
        all.insert(all.end(), writes[i].begin(), writes[i].end());
    return all;
}

// Letters repeat every 26 while blocks hold 20, so neighbouring blocks differ: the first begins
// with 'a', the second with 'u'. A swapped or repeated neighbour shows up in the comparison.
std::string Text(size_t n)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST_P(PinDisplayProtocolTest, AMessageIsItsBigEndianLengthThenBlocksOfTwentyEachConfirmed)
{
    // 300 is 0x012C, which needs two bytes of the length and so shows their order. 40 checks that
    // an exact multiple of twenty adds no empty block, 41 that the remainder gets a block of its
    // own.
    struct Case {
        size_t length;
        Bytes prefix;
        std::vector<size_t> blocks;
    } cases[] = {
        {40, {0, 0, 0, 0x28}, {20, 20}},
        {41, {0, 0, 0, 0x29}, {20, 20, 1}},
        {1, {0, 0, 0, 1}, {1}},
        {300, {0, 0, 1, 0x2C}, std::vector<size_t>(15, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Start();
        const std::string message = Text(c.length);
        EXPECT_TRUE(mSender->SendText(message));
        ASSERT_TRUE(SendEnds());
        EXPECT_TRUE(mSender->IsSendingSuccessful());
        const auto writes = mRig->Writes();
        // This has to stop the test on a mismatch, because the lines below index into the writes.
        ASSERT_EQ(writes.size(), 1 + c.blocks.size());
        EXPECT_EQ(writes[0], c.prefix);
        for (size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_EQ(writes[1 + i].size(), c.blocks[i]) << "block " << i;
        EXPECT_EQ(Concat(writes, 1), Bytes(message.begin(), message.end()));
        EXPECT_FALSE(mRig->Connected());
        EXPECT_FALSE(mRig->StackUp());
    }
}

TEST_P(PinDisplayProtocolTest, TheDisplayGetsTheDeviceAndTheTimeOfSendInUtc)
{
    platform::SecretBytes master(32);
    std::fill(master.data(), master.data() + master.size(), uint8_t{7});
    ASSERT_TRUE(Crypt::Init(std::optional<platform::SecretBytes>(std::move(master))));
    // Made after Crypt::Init, since a device keeps its key encrypted under the master cipher.
    const Device device("Automat Halle 3", "42", "A1B2C3D4E5F6", "00112233445566778899AABBCCDDEEFF");
    // 2026-03-01 23:59:58 UTC: the writes land in the next minute, day and month.
    const int64_t sendTicks = platform::FromUtcDateTime({2026, 3, 1, 23, 59, 58, 250});
    mClock->SetUtcTicks(sendTicks);
    BleRigOptions o;
    // The delay carries the writes past midnight: 23:59:58.250 plus 3 seconds is 00:00:01.250 on 2
    // March. A time taken when writing instead of at Send would fail the comparison below.
    o.mInitDelaySeconds = 3.0;
    Start(o);
    mSender->Send(device);
    ASSERT_TRUE(SendEnds());
    ASSERT_TRUE(mSender->IsSendingSuccessful());

    const auto writes = mRig->Writes();
    const Bytes body = Concat(writes, 1);
    const std::string json(body.begin(), body.end());
    // Comparing the whole text pins the order of the fields, the lack of blanks and the unpadded
    // numbers, such as 3 for March.
    EXPECT_EQ(json,
        "{\"UUID\":\"" + std::string(PinDisplaySettings::UUID())
            + "\",\"DeviceId\":\"A1B2C3D4E5F6\",\"AesKey\":\"00112233445566778899AABBCCDDEEFF\","
              "\"CurrentDateTime\":{\"Year\":2026,\"Month\":3,\"Day\":1,\"Hour\":23,\"Minute\":59,\"Second\":"
              "58}}");
    std::string error;
    const auto message = PinDisplayMessage::Parse(json, PinDisplaySettings::UUID(), error);
    ASSERT_TRUE(message) << error;
    // The message carries whole seconds, so the 250 milliseconds of the send time are missing
    // after parsing.
    EXPECT_EQ(message->SentTicks(), sendTicks - 250 * platform::kTicksPerMillisecond);
    // Checked first, so that the next comparison cannot pass on two empty codes.
    EXPECT_FALSE(device.GetCode().empty());
    EXPECT_EQ(message->CodeAt(platform::Clock::Get().UtcNowTicks()), device.GetCode());
    // The cipher is shared state outside the fixture, so it is released here and not left to later
    // tests.
    Crypt::Dispose();
}

TEST_P(PinDisplayProtocolTest, TheDisplayIsFoundByItsNameAmongOthersAndOnlyInItsOwnCase)
{
    struct Case {
        const char* what;
        std::string displayName;
        std::vector<std::string> others;
        bool found;
    } cases[] = {
        {"text before and after the name", "Halle 3: KWO Pin Display #2", {"", "kwo pin display", "Band"},
            true},
        {"the name in other letter case", "KWO PIN DISPLAY", {"kwo Pin Display", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BleRigOptions o;
        o.mDisplayName = c.displayName;
        o.mOtherPeripherals = c.others;
        Start(o);
        mSender->SendText(Text(30));
        if (c.found) {
            ASSERT_TRUE(SendEnds());
            EXPECT_TRUE(mSender->IsSendingSuccessful());
            continue;
        }
        // A scan has no time limit of its own here, so the test lets five seconds pass and then
        // has to cancel to bring the send to an end.
        StepSeconds(5);
        EXPECT_TRUE(mSender->IsSending()) << "a scan without a match goes on";
        EXPECT_FALSE(mRig->EverConnected());
        Cancel();
        ASSERT_TRUE(SendEnds(3.5));
        EXPECT_FALSE(mSender->IsSendingSuccessful());
        // A cancel is not reported as an error: the send is unsuccessful but its text stays empty.
        EXPECT_EQ(mSender->ErrorMsg(), "");
        EXPECT_FALSE(mRig->StackUp());
    }
}

TEST_P(PinDisplayProtocolTest, UuidsReportedInUpperCaseStillNameTheDataCharacteristic)
{
    BleRigOptions o;
    // The send can succeed only if UUIDs are compared without regard to letter case.
    o.mUpperCaseUuids = true;
    Start(o);
    mSender->SendText(Text(25));
    ASSERT_TRUE(SendEnds());
    EXPECT_TRUE(mSender->IsSendingSuccessful());
}

TEST_P(PinDisplayProtocolTest, ACancelWhileTheStackStartsActsOnceTheScanHasBegun)
{
    BleRigOptions o;
    o.mInitDelaySeconds = 1.0;
    // With no display to find, the scan cannot lead to a connection before the cancel takes
    // effect.
    o.mDisplayPresent = false;
    Start(o);
    mSender->SendText(Text(30));
    const CorpPtr cancel = Cancel();
    // Half of the one-second start delay: the stack is not up yet, so both the send and the cancel
    // must still be waiting.
    StepSeconds(0.5);
    EXPECT_TRUE(mSender->IsSending());
    EXPECT_TRUE(cancel->IsActive());
    EXPECT_FALSE(mRig->EverScanned());
    ASSERT_TRUE(SendEnds(4.0));
    EXPECT_TRUE(mRig->EverScanned());
    EXPECT_FALSE(mRig->EverConnected());
    EXPECT_FALSE(mRig->StackUp());
    EXPECT_FALSE(mSender->IsSendingSuccessful());
    // The cancel is a task of its own and needs one more frame to notice that the send has ended.
    Frame();
    EXPECT_FALSE(cancel->IsActive());
}

TEST_P(PinDisplayProtocolTest, ACancelDuringTheBlocksStillDisconnectsAndShutsDown)
{
    BleRigOptions o;
    // Slows each confirmation down, leaving time to cancel between blocks.
    o.mConfirmDelaySeconds = 0.1;
    Start(o);
    mSender->SendText(Text(200));
    // Three writes are the length and two blocks, so the cancel falls in the middle of the
    // message.
    ASSERT_TRUE(StepUntil([this] { return mRig->Writes().size() >= 3; }));
    Cancel();
    ASSERT_TRUE(SendEnds(7.0));
    EXPECT_FALSE(mSender->IsSendingSuccessful());
    // 200 characters make ten blocks, eleven writes with the length. Fewer shows that the cancel
    // cut the message short.
    EXPECT_LT(mRig->Writes().size(), 11u);
    EXPECT_FALSE(mRig->Connected());
    EXPECT_FALSE(mRig->StackUp());
    EXPECT_EQ(mSender->ErrorMsg(), "");
}

TEST_P(PinDisplayProtocolTest, AnAdapterThatIsOffEndsTheSendWithItsText)
{
    BleRigOptions o;
    o.mAdapterOff = true;
    Start(o);
    mSender->SendText(Text(30));
    ASSERT_TRUE(SendEnds(4.0));
    EXPECT_FALSE(mSender->IsSendingSuccessful());
    EXPECT_EQ(mSender->ErrorMsg(), platform::BleErrorTexts::mcAdapterOff);
    // The error comes from starting the stack, before a scan is asked for.
    EXPECT_FALSE(mRig->EverScanned());
    EXPECT_FALSE(mRig->StackUp());
}

TEST_P(PinDisplayProtocolTest, ADisplayThatNeverConfirmsKeepsTheSendGoingUntilCancelled)
{
    BleRigOptions o;
    // Not even the length is confirmed, and the sender waits for that before the first block.
    o.mConfirmedWriteCount = 0;
    Start(o);
    mSender->SendText(Text(30));
    StepSeconds(20);
    EXPECT_TRUE(mSender->IsSending());
    EXPECT_EQ(mRig->Writes().size(), 1u) << "nothing after the unconfirmed length";
    Cancel();
    ASSERT_TRUE(SendEnds(7.0));
    EXPECT_FALSE(mSender->IsSendingSuccessful());
    EXPECT_EQ(mSender->ErrorMsg(), "");
    EXPECT_FALSE(mRig->Connected());
    EXPECT_FALSE(mRig->StackUp());
}

TEST_P(PinDisplayProtocolTest, TheDebugLogNamesEveryStepButNeverTheKey)
{
    if (!platform::IsDevelopmentBuild())
        GTEST_SKIP() << "the debug log writes only in development builds";
    std::mutex mutex;
    std::vector<std::string> lines;
    // The sink takes a lock because lines may come from a backend's own thread as well as from the
    // test.
    platform::Log::SetSink([&](platform::LogLevel, std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    const std::string key = "F00DFACE0123456789ABCDEF42424242";
    BTDeviceDataSender::DeviceProperties properties("DEV1", key, mClock->UtcNowTicks());
    const size_t size = properties.ToJson().size();
    Start();
    mSender->Send(properties);
    // The result is kept and checked only after the sink is removed. A failing ASSERT returns at
    // once and would leave the sink pointing at destroyed locals.
    const bool ended = SendEnds();
    platform::Log::SetSink({});
    ASSERT_TRUE(ended);
    ASSERT_TRUE(mSender->IsSendingSuccessful());

    auto has = [&](const std::string& start) {
        return std::any_of(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(has("BluetoothScan0: " + mSender->DeviceAddress() + "   "));
    EXPECT_TRUE(has("Characteristic: "));
    EXPECT_TRUE(has("Subscribed: " + mSender->DeviceAddress() + "  "));
    EXPECT_TRUE(has("InitWrite: 4   " + std::to_string(size)));
    const size_t writeLines = std::count_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Write: "); });
    // One line for the length and one per block, rounded up: a size of 41 gives (41 + 19) / 20 = 3
    // blocks, so 4 lines.
    EXPECT_EQ(writeLines, 1 + (size + 19) / 20);
    // Looks for every run of six characters of the key, 27 of them for 32 characters, so a key
    // logged in part or split over lines is caught too.
    for (const std::string& line : lines)
        for (size_t i = 0; i + 6 <= key.size(); ++i)
            ASSERT_EQ(line.find(key.substr(i, 6)), std::string::npos) << line;
}

} // namespace
} // namespace kwo::test
