// The PIN-display page on the real page builders with the harness's
// simulated stack: single selection, the sending dialog with cancel, the
// error dialog with OK, the sent row disabled and unselected with the time
// of the write and the display's code, fresh rows after leaving the page.
#include "screens/ScreenScene.h"

#include "platform/ble/BleErrorTexts.h"
#include "screens/devices/BTSendDeviceListElementScript.h"
#include "screens/devices/BTSendDevicePageScript.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "store/PinDisplaySettings.h"
#include "transfer/PinDisplayMessage.h"

#include <memory>
#include <string>
#include <vector>

namespace kwo::screens_test {
namespace {

// Starts each test on the PIN-display page with two stored devices and nothing selected. The radio
// side is the harness's simulated stack, whose options a test changes before it presses Send.
class BTSendDevicePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScene = std::make_unique<ScreenScene>();
        mScene->Settle();
        // Comes after Settle() because the admin login page, which the scene starts on, drops the
        // master cipher when it becomes active. Set earlier, the cipher would be gone again.
        ASSERT_TRUE(InitRandomMasterCipher());
        std::vector<std::shared_ptr<Device>> devices;
        for (const auto& [name, place, id] : std::vector<std::array<const char*, 3>>{
                 {"Merkur Disc", "12", "KWO-000012"}, {"Löwen Großes Rad", "7", "KWO-000007"}})
            devices.push_back(std::make_shared<Device>(name, place, id, kDeviceKey));
        // The list is filled and saved before the page opens, since the page builds its rows on
        // opening. The tests count on this order: row 1 is the device with the id KWO-000007.
        auto& list = DeviceListManagerScript::Instance()->Manager()->List();
        list.AddDevices(devices);
        list.Save();
        mScene->Open(mScene->mBTSend);
    }

    // Looked up on every call, so it still finds the right script after the page has been left and
    // opened again. The result is dereferenced unchecked: the page must be open.
    BTSendDevicePageScript& Page() { return *mScene->PageScript<BTSendDevicePageScript>(mScene->mBTSend); }
    BTSendDeviceListElementScript& Row(size_t i) { return *Page().Rows().at(i); }
    platform::SimulatedBleStack& Ble() { return mScene->H().Ble(); }
    // A missing button counts as not shown, and so does one whose parent is hidden.
    bool Shown(const platform::Ref<platform::Button>& b)
    {
        return b && b->GetGameObject().ActiveInHierarchy();
    }
    bool Shown(const platform::Ref<GameObject>& go) { return go && go->ActiveInHierarchy(); }
    void Tap(const GameObject& target)
    {
        // One frame follows every tap so that the scripts can react before the test looks at them.
        mScene->TapOn(target);
        mScene->Step();
    }
    void Tap(const platform::Ref<platform::Button>& b)
    {
        ASSERT_TRUE(b);
        Tap(b->GetGameObject());
    }
    // Frames until done() or `seconds` of app time.
    bool StepUntil(const std::function<bool()>& done, double seconds)
    {
        // The condition is tested before each frame, so one that already holds costs no time. A
        // limit of 5 s comes to about 300 frames.
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            if (done())
                return true;
            mScene->Step();
        }
        // Asked once more because the last frame of the loop may have been the one that fulfilled
        // it.
        return done();
    }
    bool SendingEnds(double seconds = 10)
    {
        // True at once when nothing is being sent, so call it only after Send has been pressed.
        return StepUntil([this] { return !Page().IsSending(); }, seconds);
    }

    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(BTSendDevicePageTest, OneRowIsSelectedAtATimeAndSendShowsOnlyWithIt)
{
    EXPECT_EQ(mScene->Header(), "PIN-Display");
    ASSERT_EQ(Page().Rows().size(), 2u);
    EXPECT_FALSE(Shown(Page().SendButton));
    EXPECT_TRUE(Shown(Page().BackButton));
    // Taken before the first tap, to compare with the colours the row gets back when it loses the
    // selection.
    const platform::ColorBlock original = Row(0).ButtonObj->Colors();

    Tap(Row(0).GetGameObject());
    EXPECT_TRUE(Row(0).Selected());
    mScene->Step();
    EXPECT_TRUE(Shown(Page().SendButton));
    const platform::Color c = Row(0).SelectedColor;
    EXPECT_EQ(Row(0).ButtonObj->Colors().normalColor, c);
    // The disabled colour is derived from the selected one: a component of 1.0 becomes 0.9. A
    // selected row that is locked during sending thus still looks selected.
    EXPECT_EQ(Row(0).ButtonObj->Colors().disabledColor, c * 0.9f);

    Tap(Row(1).GetGameObject());
    EXPECT_TRUE(Row(1).Selected());
    EXPECT_FALSE(Row(0).Selected()) << "a second selection deselects the first";
    EXPECT_EQ(Row(0).ButtonObj->Colors(), original);

    // A tap on the selected row toggles it off. With no row selected the Send button has to go as
    // well.
    Tap(Row(1).GetGameObject());
    mScene->Step();
    EXPECT_FALSE(Row(1).Selected());
    EXPECT_FALSE(Shown(Page().SendButton));
}

TEST_F(BTSendDevicePageTest, AConfirmedSendLeavesTheRowDisabledWithTheTimeAndTheDisplaysCode)
{
    // Short enough for the confirmation to fall within the half second allowed further down.
    Ble().Options().mConfirmDelaySeconds = 0.05;
    Tap(Row(1).GetGameObject());
    mScene->Step();
    Tap(Page().SendButton);
    EXPECT_TRUE(Shown(Page().SendingDialog));
    mScene->Step();
    EXPECT_FALSE(Shown(Page().SendButton));
    EXPECT_FALSE(Shown(Page().BackButton));
    // The row is tapped on purpose while the dialog is open: the tap must neither select it nor
    // end the sending.
    Tap(Row(0).GetGameObject());
    EXPECT_FALSE(Row(0).Selected()) << "rows do not react while sending";
    EXPECT_FALSE(Row(0).Interactable());

    ASSERT_TRUE(SendingEnds());
    mScene->Step();
    EXPECT_FALSE(Shown(Page().SendingDialog));
    EXPECT_FALSE(Shown(Page().ErrorDialog));
    // The sent row loses both its selection and its operability, the other row becomes usable
    // again, and with nothing selected Send stays hidden.
    EXPECT_FALSE(Row(1).Interactable());
    EXPECT_FALSE(Row(1).Selected());
    EXPECT_TRUE(Row(0).Interactable());
    EXPECT_FALSE(Shown(Page().SendButton));
    EXPECT_TRUE(Shown(Page().BackButton));

    ASSERT_EQ(Ble().Display().mMessages.size(), 1u);
    std::string error;
    // Reads the bytes the simulated display received, as a display with this UUID would. If they
    // cannot be parsed, the reason is in error and appears in the failure text.
    const auto message
        = PinDisplayMessage::Parse(Ble().Display().mMessages[0], PinDisplaySettings::UUID(), error);
    ASSERT_TRUE(message) << error;
    EXPECT_EQ(message->DeviceId(), "KWO-000007");
    const auto device = Row(1).GetDevice();
    ASSERT_TRUE(device);
    // One instant for both sides: the code changes with the minute, so the code from the message
    // has to be computed for the same time as the device's.
    const int64_t now = mScene->H().Clock().UtcNowTicks();
    EXPECT_EQ(message->CodeAt(now), device->GetCode());
    ASSERT_TRUE(Row(1).SentTicks());
    // Confirmed a moment after the display took the last block.
    EXPECT_GE(*Row(1).SentTicks(), Ble().Display().mMessageTicks[0]);
    // The upper bound shows that the row keeps the moment of the write and not, for instance, the
    // time at which the dialog closed much later.
    EXPECT_LE(*Row(1).SentTicks() - Ble().Display().mMessageTicks[0], platform::kTicksPerSecond / 2);
    const auto t = platform::ToUtcDateTime(*Row(1).SentTicks());
    // "09:05 UTC" takes ten bytes with its terminator, so the buffer has room to spare.
    char when[16];
    std::snprintf(when, sizeof when, "%02d:%02d UTC", t.hour, t.minute);
    EXPECT_EQ(Row(1).SentInfo->GetText(), std::string("gesendet ") + when + " · Code " + device->GetCode());
    EXPECT_TRUE(Row(1).SentInfo->GetGameObject().ActiveInHierarchy());

    // The display's code moves on with the minute; so does the row's.
    mScene->H().StepSeconds(61);
    // 61 s cross a minute boundary wherever they start. The time of sending must stay as it was,
    // while the code is asked for anew and has to match the current minute.
    EXPECT_EQ(Row(1).SentInfo->GetText(), std::string("gesendet ") + when + " · Code " + device->GetCode());
    EXPECT_EQ(message->CodeAt(mScene->H().Clock().UtcNowTicks()), device->GetCode());
}

TEST_F(BTSendDevicePageTest, AStackThatCannotStartShowsItsTextUntilOk)
{
    // Makes the start itself fail, so the error dialog has to come without any display being
    // involved.
    Ble().Options().mStart = platform::SimulatedBleOptions::StartResult::ADAPTER_OFF;
    Tap(Row(0).GetGameObject());
    mScene->Step();
    Tap(Page().SendButton);
    ASSERT_TRUE(StepUntil([this] { return Shown(Page().ErrorDialog); }, 5));
    EXPECT_FALSE(Shown(Page().SendingDialog));
    EXPECT_EQ(Page().ErrorDialogText->GetText(), platform::BleErrorTexts::mcAdapterOff);
    mScene->H().StepSeconds(5);
    EXPECT_TRUE(Shown(Page().ErrorDialog)) << "stays until OK";
    Tap(Page().OkErrorDlgButton);
    mScene->Step();
    EXPECT_FALSE(Shown(Page().ErrorDialog));
    EXPECT_FALSE(Page().IsSending());
    // The selection survives the error, so the user can press Send again without choosing the
    // device a second time.
    EXPECT_TRUE(Row(0).Selected());
    EXPECT_TRUE(Row(0).Interactable());
    EXPECT_TRUE(Shown(Page().SendButton));
}

TEST_F(BTSendDevicePageTest, CancelClosesTheDialogOnceTheStackIsDownWithoutAMessage)
{
    struct Case {
        const char* what;
        bool displayPresent;
        int confirmed;
        // Measured from the tap on Cancel; the extra 0.1 s leaves room for the frames in which the
        // dialog closes.
        double limit; // seconds from cancel to a closed dialog, at most
    } cases[] = {
        // Not connected yet: only the shut-down is waited for.
        {"display not found", false, -1, 3.1},
        // Connected: the disconnect is waited for too.
        {"display never confirms", true, 0, 6.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run on the same page and the same stack, so the options are set again before
        // each send.
        Ble().Options().mDisplayPresent = c.displayPresent;
        Ble().Options().mConfirmedWriteCount = c.confirmed;
        // The first round leaves row 0 selected, and a second tap would deselect it.
        if (!Row(0).Selected())
            Tap(Row(0).GetGameObject());
        mScene->Step();
        Tap(Page().SendButton);
        // Far beyond either limit, to show that sending does not give up by itself: the dialog
        // stays until the user cancels.
        mScene->H().StepSeconds(20);
        EXPECT_TRUE(Shown(Page().SendingDialog)) << "waits for the user";
        EXPECT_EQ(Ble().IsConnected(), c.displayPresent);
        ASSERT_TRUE(Page().CancelSendingButton);
        Tap(Page().CancelSendingButton);
        EXPECT_TRUE(StepUntil([this] { return !Shown(Page().SendingDialog); }, c.limit));
        EXPECT_FALSE(Shown(Page().ErrorDialog));
        // Checked right after the dialog has gone, without further frames, so the dialog may not
        // close before the stack is down.
        EXPECT_FALSE(Ble().IsInitialized());
        EXPECT_FALSE(Ble().IsConnected());
        EXPECT_TRUE(Row(0).Selected());
        EXPECT_TRUE(Row(0).Interactable());
    }
}

TEST_F(BTSendDevicePageTest, ComingBackToThePageBuildsFreshRows)
{
    Tap(Row(0).GetGameObject());
    mScene->Step();
    Tap(Page().SendButton);
    ASSERT_TRUE(SendingEnds());
    // Leaves both kinds of state behind, a sent and disabled row 0 and a selected row 1. Either
    // would show up below if the old rows were used again.
    Tap(Row(1).GetGameObject());
    ASSERT_FALSE(Row(0).Interactable());
    ASSERT_TRUE(Row(1).Selected());

    Tap(Page().BackButton);
    // The way back has to be complete before the page is opened again.
    mScene->Settle();
    mScene->Open(mScene->mBTSend);
    ASSERT_EQ(Page().Rows().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Row(i).Interactable()) << i;
        EXPECT_FALSE(Row(i).Selected()) << i;
        EXPECT_FALSE(Row(i).SentTicks()) << i;
    }
    EXPECT_FALSE(Shown(Page().SendButton));
}

} // namespace
} // namespace kwo::screens_test
