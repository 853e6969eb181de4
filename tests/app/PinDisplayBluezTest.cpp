// From the PIN-Display page of the real main scene through the real BlueZ
// backend, over a private dbus-daemon, to the PIN-display simulator: what
// the display receives byte for byte, how the page ends, and that the code
// the display shows is the service tool's code for that device and minute.
#include "AppHarness.h"

#include "platform/ble/BleErrorTexts.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluezBackend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/devices/BTSendDeviceListElementScript.h"
#include "screens/devices/BTSendDevicePageScript.h"
#include "store/PinDisplaySettings.h"
#include "support/PrivateBus.h"

#include <chrono>
#include <thread>

namespace kwo::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

const std::vector<AppHarness::SeedDevice> kStoredDevices = {
    {"Merkur Disc", "12", "KWO000000012", "00112233445566778899aabbccddeeff"},
    {"Löwen Großes Rad", "7", "KWO000000007", "F00DFACE0123456789ABCDEF42424242"},
};

class PinDisplayBluezTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(mBus.Address().empty()) << "dbus-daemon did not start"; }

    // A phone whose Bluetooth is BlueZ on the private bus, on the
    // PIN-Display page; the simulator (if any) must be running.
    void OpenPage()
    {
        {
            auto current = mPhone.MakeCurrent();
            platform::BluetoothLE::Install(std::make_shared<platform::BluezBackend>(mBus.Address()));
        }
        mPhone.Seed(kStoredDevices);
        mPhone.Boot();
        mPhone.LogInFully();
        mPhone.OpenSettings();
        mPhone.Press("InitPINDisplayButton");
        mPhone.Settle();
        ASSERT_EQ(mPhone.CurrentPage(), "BTSendDevicePage");
        ASSERT_EQ(Page().Rows().size(), kStoredDevices.size());
    }
    void TearDown() override
    {
        auto current = mPhone.MakeCurrent();
        platform::BluetoothLE::Install(nullptr);
    }

    BTSendDevicePageScript& Page() { return *mPhone.CurrentClone()->GetComponent<BTSendDevicePageScript>(); }
    BTSendDeviceListElementScript& Row(size_t i) { return *Page().Rows().at(i); }
    // The row of the device with this id.
    size_t RowOf(const std::string& id)
    {
        for (size_t i = 0; i < Page().Rows().size(); ++i) {
            if (Row(i).GetDevice() && Row(i).GetDevice()->DeviceId() == id) {
                return i;
            }
        }
        ADD_FAILURE() << "no row for " << id;
        return 0;
    }
    // A tap on the row's place on the screen (the rows share one name, so
    // a path would always find the first).
    void TapRow(size_t i)
    {
        const auto& target = Row(i).ButtonObj->GetGameObject();
        const auto corners = target.GetComponent<platform::RectTransform>()->GetWorldCorners();
        const float scale = target.GetComponentInParent<platform::Canvas>()->ScaleFactor();
        mPhone.H().Tap(
            {(corners[0].x + corners[2].x) * 0.5f * scale, (corners[0].y + corners[2].y) * 0.5f * scale});
        mPhone.Step(2);
    }
    bool Shown(const platform::Ref<platform::GameObject>& go) { return go && go->ActiveInHierarchy(); }
    bool Shown(const platform::Ref<platform::Button>& b)
    {
        return b && b->GetGameObject().ActiveInHierarchy();
    }
    // Frames at the pace of real time (the bus and the simulator answer in
    // real time, the phone's clock is the harness's), until done() or
    // `seconds` have passed.
    bool StepUntil(const std::function<bool()>& done, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) {
                return true;
            }
            mPhone.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return done();
    }

    PrivateBus mBus;
    AppHarness mPhone;
};

TEST_F(PinDisplayBluezTest, TheDisplayGetsTheDeviceAndTheTimeOfSendAndShowsTheToolsCode)
{
    DisplaySimProcess sim(mBus, {"--other", "Band", "--other", ""});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    OpenPage();
    const auto& device = kStoredDevices[1];
    const size_t row = RowOf(device.id);
    TapRow(row);
    ASSERT_TRUE(Shown(Page().SendButton));

    // A moment well inside its second, so the time of Send is known to it.
    auto& clock = mPhone.H().Clock();
    clock.SetUtcTicks(platform::FromUtcDateTime({2026, 12, 24, 18, 15, 7, 100}));
    const int64_t sendTicks = clock.UtcNowTicks();
    mPhone.Press("SendButton");
    EXPECT_TRUE(Shown(Page().SendingDialog));
    ASSERT_TRUE(StepUntil([this] { return !Page().IsSending(); }, 15))
        << ::testing::PrintToString(sim.Lines());
    mPhone.Step(2);

    // Exactly the message: the identifier, the device's id and key, the
    // UTC time of Send, compact and in this order; its length first.
    const std::string json = "{\"UUID\":\"" + std::string(PinDisplaySettings::UUID()) + "\",\"DeviceId\":\""
        + device.id + "\",\"AesKey\":\"" + device.key
        + "\",\"CurrentDateTime\":{\"Year\":2026,\"Month\":12,\"Day\":24,\"Hour\":18,\"Minute\":15,"
          "\"Second\":7}}";
    const auto writes = sim.Writes();
    ASSERT_EQ(writes.size(), 1 + (json.size() + 19) / 20) << ::testing::PrintToString(sim.Lines());
    EXPECT_EQ(writes[0], (Bytes{0, 0, 0, uint8_t(json.size())}));
    Bytes body;
    for (size_t i = 1; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].size(), i + 1 < writes.size() ? 20u : json.size() - 20 * (writes.size() - 2))
            << i;
        body.insert(body.end(), writes[i].begin(), writes[i].end());
    }
    EXPECT_EQ(std::string(body.begin(), body.end()), json);
    for (const auto& line : sim.Lines()) {
        EXPECT_FALSE(line.starts_with("Warnung") || line.starts_with("Nachricht abgelehnt")) << line;
    }

    // The page: done, the sent row disabled and unselected.
    EXPECT_FALSE(Shown(Page().SendingDialog));
    EXPECT_FALSE(Shown(Page().ErrorDialog));
    EXPECT_FALSE(Row(row).Interactable());
    EXPECT_FALSE(Row(row).Selected());
    EXPECT_TRUE(Row(1 - row).Interactable());
    EXPECT_FALSE(Shown(Page().SendButton));
    EXPECT_TRUE(Shown(Page().BackButton));

    // The display shows the service tool's code for that device and minute.
    ASSERT_TRUE(sim.WaitForLine("Gerät " + device.id + ", Uhrzeit 2026-12-24T18:15:07Z", 1s));
    const auto code = sim.WaitForLine("Code 2026-12-24T18:15Z ", 1s);
    ASSERT_TRUE(code);
    const std::string toolCode = ToolCode(device.id, device.key, sendTicks);
    ASSERT_EQ(toolCode.size(), 4u) << toolCode;
    EXPECT_EQ(code->substr(code->size() - 4), toolCode);
    // The link was ended by the phone.
    EXPECT_TRUE(sim.WaitForLine("Getrennt", 1s));
}

TEST_F(PinDisplayBluezTest, AStackThatCannotStartShowsItsTextUntilOk)
{
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> simOptions; // none: nobody serves org.bluez
        std::string_view text;
    };
    const Case cases[] = {
        {"adapter switched off", std::vector<std::string>{"--adapter-off"},
            platform::BleErrorTexts::mcAdapterOff},
        {"no Bluetooth service", std::nullopt, platform::BleErrorTexts::mcNoService},
    };
    bool opened = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sim = DisplaySimProcess::StartIf(mBus, c.simOptions);
        ASSERT_TRUE(!sim || sim->Ready()) << sim->Errors();
        if (!opened) {
            OpenPage();
            opened = true;
        }
        if (!Row(0).Selected()) {
            TapRow(0);
        }
        mPhone.Press("SendButton");
        ASSERT_TRUE(StepUntil([this] { return Shown(Page().ErrorDialog); }, 10));
        EXPECT_FALSE(Shown(Page().SendingDialog));
        EXPECT_EQ(Page().ErrorDialogText->GetText(), c.text);
        ASSERT_TRUE(platform::Click(mPhone.H(), Page().OkErrorDlgButton->GetGameObject().Path()));
        ASSERT_TRUE(StepUntil([this] { return !Page().IsSending(); }, 2));
        mPhone.Step();
        EXPECT_FALSE(Shown(Page().ErrorDialog));
        EXPECT_TRUE(Row(0).Selected());
        EXPECT_TRUE(Row(0).Interactable());
    }
}

TEST_F(PinDisplayBluezTest, ADisplayThatNeverConfirmsKeepsTheDialogUntilCancelAndIsLetGo)
{
    DisplaySimProcess sim(mBus, {"--no-confirm"});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    OpenPage();
    TapRow(0);
    mPhone.Press("SendButton");
    ASSERT_TRUE(StepUntil([&] { return sim.WaitForLine("Schreiben 4 Bytes", 0ms).has_value(); }, 10));
    StepUntil([] { return false; }, 2);
    EXPECT_TRUE(Shown(Page().SendingDialog)) << "waits for the user";
    EXPECT_EQ(sim.Writes().size(), 1u) << "nothing after the unconfirmed length";
    ASSERT_TRUE(platform::Click(mPhone.H(), Page().CancelSendingButton->GetGameObject().Path()));
    ASSERT_TRUE(StepUntil([this] { return !Shown(Page().SendingDialog); }, 7));
    EXPECT_FALSE(Shown(Page().ErrorDialog));
    EXPECT_TRUE(Row(0).Selected());
    EXPECT_TRUE(Row(0).Interactable());
    // The phone let the display go and stopped looking for it.
    const auto lines = sim.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Getrennt"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Suche aus"), 1);
}

} // namespace
} // namespace kwo::test
