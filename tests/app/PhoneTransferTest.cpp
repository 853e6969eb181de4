// A device list from one phone to another, end to end: phone A selects its
// devices on the send list and shows them on the QR display; phone B's
// receive screen films A's screen through a camera model (perspective and
// scale into 1280 x 720 at 30 frames a second, blur, noise, the screen's
// gamma, exposures across a change of code, dropped frames) until it has
// every piece, imports them and closes. Both phones run on one clock.
#include "AppHarness.h"

#include "platform/camera/CameraShot.h"
#include "platform/qr/QrWriter.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/devices/QRCodeReceiveDataPageScript.h"
#include "screens/devices/QRCodeSendDataPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "store/Device.h"
#include "support/PhoneToPhone.h"
#include "transfer/QRCodeDataReveiver.h"
#include "transfer/QRCodeDataTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace kwo::test {
namespace {

constexpr const char* kAdminA = "Werkstatt2026a";
constexpr const char* kUserA = "1357";
constexpr const char* kAdminB = "Aussendienst26b";
constexpr const char* kUserB = "8642";

std::vector<AppHarness::SeedDevice> MakeDevices(int count, uint32_t seed)
{
    std::mt19937 random(seed);
    const auto hex = [&](size_t length) {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        for (size_t i = 0; i < length; ++i)
            out += digits[random() % 16];
        return out;
    };
    std::vector<AppHarness::SeedDevice> devices;
    for (int i = 0; i < count; ++i)
        devices.push_back({"Spielgerät Nr. " + std::to_string(i + 1) + (i % 3 ? " Süd" : " Mitte"),
            std::to_string(100 + i), "KWO-" + hex(8), hex(32)});
    return devices;
}

// A phone's devices, decrypted: id -> name, place, key.
using Stored = std::map<std::string, std::tuple<std::string, std::string, std::string>>;
Stored StoredOn(AppHarness& phone)
{
    auto current = phone.MakeCurrent();
    Stored out;
    for (const auto& d : DeviceListManagerScript::Instance()->GetDeviceList())
        out[d->DeviceId()] = {d->DeviceName(), d->PlaceNr(), d->AesKey()};
    return out;
}
Stored Expected(const std::vector<AppHarness::SeedDevice>& devices)
{
    Stored out;
    for (const auto& d : devices)
        out[d.id] = {d.name, d.placeNr, d.key};
    return out;
}

// The part of A's screen where the code shows: what B's camera is pointed at.
void AimAtCode(AppHarness& a, FilmOptions& film)
{
    auto current = a.MakeCurrent();
    auto* rect = a.Get<platform::RectTransform>("QRCode");
    auto* canvas = a.Scene().Canvas->GetComponent<platform::Canvas>();
    ASSERT_TRUE(rect && canvas);
    const auto corners = rect->GetWorldCorners();
    const float scale = canvas->ScaleFactor();
    AimAt(film, corners[0].x * scale, corners[0].y * scale, corners[2].x * scale, corners[2].y * scale,
        platform::Screen::Height());
}

class PhoneTransferTest : public ::testing::Test {
protected:
    PhoneTransferTest() { NewPhones(); }

    // Two fresh phones (on one clock); the old ones go first.
    void NewPhones()
    {
        mB.reset();
        mA.reset();
        mA = std::make_unique<AppHarness>();
        mB = std::make_unique<AppHarness>();
    }

    void Start(const std::vector<AppHarness::SeedDevice>& onA, const std::vector<AppHarness::SeedDevice>& onB)
    {
        AppHarness& a = *mA;
        AppHarness& b = *mB;
        a.Seed(onA, kAdminA, kUserA);
        b.Seed(onB, kAdminB, kUserB);
        a.Boot();
        b.Boot();
        ASSERT_NO_FATAL_FAILURE(a.LogInFully(kAdminA, kUserA));
        ASSERT_NO_FATAL_FAILURE(b.LogInFully(kAdminB, kUserB));
        ASSERT_NO_FATAL_FAILURE(a.OpenSettings(kAdminA));
        ASSERT_NO_FATAL_FAILURE(b.OpenSettings(kAdminB));

        // A: the send list with every device, then the display.
        a.Press("SendDevicesButton");
        a.Settle();
        ASSERT_EQ(a.CurrentPage(), "SendDeviceListPage");
        a.Press("SelectAllButton");
        a.Step(2);
        a.Press("SendButton");
        a.Settle();
        ASSERT_EQ(a.CurrentPage(), "QRCodeSendDataPage");
        {
            auto current = a.MakeCurrent();
            mPieces = QRCodeDataTransfer::GetPreparedSendData(
                DeviceListManagerScript::Instance()->ExportDeviceListToJson())
                          .size();
        }

        // B: the receive screen, its camera still dark.
        b.Press("ReceiveDevicesButton");
        b.Settle();
        ASSERT_EQ(b.CurrentPage(), "QRCodeReceiveDataPage");
        EXPECT_EQ(b.Header(), "Empfangen");
        EXPECT_EQ(b.TextOf("ProgressText"), "0%");
    }

    PhoneToPhone Rig(double dropShare = 0.1, uint32_t seed = 3)
    {
        AppHarness& a = *mA;
        AppHarness& b = *mB;
        FilmOptions film = Handheld(dropShare, seed);
        AimAtCode(a, film);
        auto* display = a.CurrentClone()->GetComponent<QRCodeSendDataPageScript>();
        const platform::Ref<QRCodeSendDataPageScript> shown(display);
        return PhoneToPhone(a.H(), b.H(), film,
            [shown]() -> uint64_t { return shown && shown->CodeTexture() ? shown->CodeTexture()->Id() : 0; });
    }

    const QRCodeDataReveiver* Receiver()
    {
        auto clone = mB->CurrentClone();
        auto* page = clone ? clone->GetComponent<QRCodeReceiveDataPageScript>() : nullptr;
        return page ? page->Receiver() : nullptr;
    }

    struct Watch {
        // Every text the progress showed, in order, once per change.
        std::vector<std::string> progress;
        double firstFrame = -1;
        double shown100 = -1;
        double closed = -1;
        bool cancelLockedFlag = true;
    };

    // Both phones until B's receive page has closed, or `seconds` passed.
    // `each` runs after every step, with the progress shown.
    Watch Run(PhoneToPhone& rig, double seconds, const std::function<void(const std::string&)>& each = {})
    {
        AppHarness& b = *mB;
        Watch w;
        const double end = rig.Now() + seconds;
        while (rig.Now() < end) {
            rig.Step();
            if (w.firstFrame < 0 && rig.FramesPushed() > 0)
                w.firstFrame = rig.LastPushTime();
            auto current = b.MakeCurrent();
            if (b.CurrentPage() != "QRCodeReceiveDataPage") {
                w.closed = rig.Now();
                break;
            }
            const std::string text = b.TextOf("ProgressText");
            if (w.progress.empty() || w.progress.back() != text) {
                w.progress.push_back(text);
                if (text == "100%")
                    w.shown100 = rig.Now();
            }
            if (w.shown100 >= 0)
                if (auto* cancel = b.Get<platform::Button>("CancelButton");
                    cancel && cancel->IsInteractable())
                    w.cancelLockedFlag = false;
            if (each)
                each(text);
        }
        b.Settle();
        return w;
    }

    // Whole percentages only, rising within each reception, and "100%"
    // only at the end.
    static void ExpectProgressShape(const std::vector<std::string>& progress)
    {
        ASSERT_FALSE(progress.empty());
        const std::regex percent("(0|[1-9][0-9]?|100)%");
        for (const auto& p : progress)
            EXPECT_TRUE(std::regex_match(p, percent)) << p;
        EXPECT_EQ(progress.back(), "100%");
        for (size_t i = 0; i + 1 < progress.size(); ++i)
            EXPECT_NE(progress[i], "100%") << i;
    }

    std::unique_ptr<AppHarness> mA;
    std::unique_ptr<AppHarness> mB;
    size_t mPieces = 0;
};

TEST_F(PhoneTransferTest, EveryDeviceArrivesOnTheOtherPhoneWithItsValuesAndTheKnownIdIsReplaced)
{
    struct Case {
        const char* name;
        int devices;
        // B already holds one of A's ids (under another name) and one of its own.
        bool knownIdFlag;
    };
    const Case cases[] = {
        {"one device", 1, false},
        {"twenty devices, one id already on B", 20, true},
        {"300 devices", 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPhones();
        AppHarness& a = *mA;
        AppHarness& b = *mB;
        const auto onA = MakeDevices(c.devices, static_cast<uint32_t>(c.devices));
        std::vector<AppHarness::SeedDevice> onB
            = {{"Eigenes Gerät", "5", "KWO-B0000001", "FFEEDDCCBBAA99887766554433221100"}};
        if (c.knownIdFlag)
            onB.push_back({"Alter Name", "9", onA[5].id, "00000000000000000000000000000000"});
        ASSERT_NO_FATAL_FAILURE(Start(onA, onB));

        PhoneToPhone rig = Rig();
        const Watch w = Run(rig, static_cast<double>(mPieces) * 3 + 10);
        ASSERT_GE(w.closed, 0) << "B never finished; progress "
                               << (w.progress.empty() ? "-" : w.progress.back());
        ExpectProgressShape(w.progress);
        // The page stays a second at "100%", the cancel button locked.
        EXPECT_NEAR(w.closed - w.shown100, 1.0, 0.1);
        EXPECT_TRUE(w.cancelLockedFlag);
        EXPECT_EQ(b.CurrentPage(), "SettingsPage");
        if (mPieces > 1) {
            EXPECT_GT(rig.Film().BlendedFrames(), 0) << "no exposure saw a change of code";
            EXPECT_GT(rig.FramesDropped(), 0);
        }
        // Within about one cycle of the display.
        EXPECT_LT(w.shown100 - w.firstFrame, static_cast<double>(mPieces) * 1.0 + 1.5);

        Stored expected = Expected(onA);
        expected["KWO-B0000001"] = {"Eigenes Gerät", "5", "FFEEDDCCBBAA99887766554433221100"};
        EXPECT_EQ(StoredOn(b), expected);
        // A is unchanged.
        EXPECT_EQ(StoredOn(a), Expected(onA));
    }
}

TEST_F(PhoneTransferTest, ADamagedPieceRestartsTheReceptionWhichThenCompletes)
{
    AppHarness& a = *mA;
    AppHarness& b = *mB;
    const auto onA = MakeDevices(20, 7);
    ASSERT_NO_FATAL_FAILURE(Start(onA, {}));
    ASSERT_GE(mPieces, 2u);

    // Before B's camera sees A, it sees a copy of piece 0 that a bad
    // display damaged: the copy is taken (the first copy of a piece wins)
    // and the reassembly fails once every piece is in.
    std::vector<std::string> pieces;
    {
        auto current = a.MakeCurrent();
        pieces = QRCodeDataTransfer::GetPreparedSendData(
            DeviceListManagerScript::Instance()->ExportDeviceListToJson());
    }
    pieces[0][100] = pieces[0][100] == 'A' ? 'B' : 'A';
    const auto damaged = platform::CameraShot::Take(
        platform::QrWriter::Write(QRCodeDataTransfer::GetQRCodeDataToSend(pieces, 0), 600),
        Handheld(0, 1).mShot);
    for (int i = 0; i < 120 && !Receiver(); ++i) {
        b.H().Camera().Push(damaged);
        b.Step();
    }
    ASSERT_NE(Receiver(), nullptr) << "B's camera did not start";
    for (int i = 0; i < 10 && Receiver()->ReceivedPieceCount() == 0; ++i) {
        b.H().Camera().Push(damaged);
        b.Step();
    }
    ASSERT_EQ(Receiver()->ReceivedPieceCount(), 1);

    PhoneToPhone rig = Rig();
    const Watch w = Run(rig, static_cast<double>(mPieces) * 4 + 10);
    ASSERT_GE(w.closed, 0) << "B never finished";
    ExpectProgressShape(w.progress);
    // A full collection that failed: back to zero before the good one.
    const auto zero = std::find(w.progress.begin() + 1, w.progress.end(), "0%");
    EXPECT_NE(zero, w.progress.end()) << "the reception did not start over";
    EXPECT_EQ(StoredOn(b), Expected(onA));
}

TEST_F(PhoneTransferTest, TurningTheReceivingPhoneStartsTheReceptionOverFromZero)
{
    AppHarness& b = *mB;
    const auto onA = MakeDevices(40, 11);
    ASSERT_NO_FATAL_FAILURE(Start(onA, {}));
    ASSERT_GE(mPieces, 3u);
    PhoneToPhone rig = Rig();
    const int opened = b.H().Camera().OpenCount();
    bool turnedFlag = false;
    // What the progress showed from the turn on.
    std::vector<std::string> afterTurn;
    const Watch w = Run(rig, static_cast<double>(mPieces) * 4 + 10, [&](const std::string& progress) {
        if (turnedFlag) {
            if (afterTurn.back() != progress)
                afterTurn.push_back(progress);
            return;
        }
        if (progress != "0%") {
            turnedFlag = true;
            EXPECT_TRUE(b.H().Rotate());
            afterTurn.push_back(progress);
        }
    });
    ASSERT_TRUE(turnedFlag);
    ASSERT_GE(afterTurn.size(), 2u);
    EXPECT_EQ(afterTurn[1], "0%") << "the progress went on from " << afterTurn[0];
    EXPECT_GT(b.H().Camera().OpenCount(), opened) << "the camera was not opened again";
    ASSERT_GE(w.closed, 0) << "B never finished after the turn";
    ExpectProgressShape(w.progress);
    EXPECT_EQ(StoredOn(b), Expected(onA));
}

} // namespace
} // namespace kwo::test
