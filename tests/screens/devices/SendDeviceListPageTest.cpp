// The send list and the QR display on the real pages: the selection and
// its colours, the one button of send and select-all, the export of the
// selected devices only, one code a second of real time with its caption,
// each code's texture gone with the next, and the selection that survives
// a look at the display. A selection too large for one transfer is not
// sent.
#include "screens/ScreenScene.h"

#include "platform/qr/QrReader.h"
#include "platform/render/PngFile.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "render/SpriteScript.h"
#include "screens/devices/QRCodeSendDataPageScript.h"
#include "screens/devices/SendDeviceListElementScript.h"
#include "screens/devices/SendDeviceListPageScript.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "store/ExportedList.h"
#include "support/ScreenFilm.h"
#include "transfer/QRCodeDataTransfer.h"

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kwo::screens_test {
namespace {

// Plain strings filled by position: name, place, id. A swapped pair would still compile and only
// show up as wrong rows or a failed export by id.
struct Seed {
    std::string name, place, id;
};
// The places are picked so that text order and number order differ: as text "12" comes before "2"
// because '1' sorts before '2', while by number the order would be 2, 7, 12. Row 0 is therefore
// KWO-000012 and row 2 is KWO-000007, which the export check below relies on. The umlauts and the
// ß take text beyond ASCII through the export and the codes.
const std::vector<Seed> kDevices = {
    {"Merkur Disc", "12", "KWO-000012"},
    {"Triomint Würfelglück", "2", "KWO-000002"},
    {"Löwen Großes Rad", "7", "KWO-000007"},
};

class SendDeviceListPageTest : public ::testing::Test {
protected:
    // The scene is built and settled before the cipher is set up. A failed assertion here is fatal
    // and keeps the test body from running, so the tests may take the cipher for granted.
    void SetUp() override
    {
        mScene = std::make_unique<ScreenScene>();
        mScene->Settle();
        ASSERT_TRUE(InitRandomMasterCipher());
    }

    void AddDevices(const std::vector<Seed>& seeds)
    {
        std::vector<std::shared_ptr<Device>> devices;
        for (const auto& s : seeds)
            devices.push_back(std::make_shared<Device>(s.name, s.place, s.id, kDeviceKey));
        auto& list = DeviceListManagerScript::Instance()->Manager()->List();
        list.AddDevices(devices);
        list.Save();
    }

    SendDeviceListPageScript* SendList()
    {
        return mScene->PageScript<SendDeviceListPageScript>(mScene->mSendList);
    }
    // Returns null while the display is not open, which the tests use as proof that it never
    // opened or has gone again.
    QRCodeSendDataPageScript* Display()
    {
        return mScene->PageScript<QRCodeSendDataPageScript>(mScene->mQRDisplay);
    }
    // Needs the send list to be open, as the page pointer is not checked. An index past the last
    // row throws from at() and so fails the test instead of reading a stray row.
    SendDeviceListElementScript& Row(size_t i) { return *SendList()->Rows().at(i); }
    // A missing button counts as not shown. Asking for the state in the hierarchy also catches a
    // button that is itself active but sits under an inactive parent.
    bool Shown(const platform::Ref<platform::Button>& button)
    {
        return button && button->GetGameObject().ActiveInHierarchy();
    }
    // The tap is followed by one frame, so callers can look at the result straight away. A null
    // button ends this helper only: the failure is recorded, but the calling test runs on.
    void Tap(const platform::Ref<platform::Button>& button)
    {
        ASSERT_TRUE(button);
        mScene->TapOn(button->GetGameObject());
        mScene->Step();
    }

    // The chunk the display shows now, read back from its texture.
    std::string ShownChunk()
    {
        // Problems come back as marker texts and not as test failures, so the polling loops can
        // compare them like chunks. A code that vanishes or cannot be read then counts as a change
        // and fails the later comparison with the expected chunks.
        auto* display = Display();
        if (!display || !display->CodeTexture())
            return "<no code>";
        // The reader is told that the raw rows run from the bottom up; taken the other way round,
        // the code would be seen as its mirror image.
        const auto& texture = *display->CodeTexture();
        const auto text = platform::QrReader().Read(
            texture.RawData(), texture.Width(), texture.Height(), platform::RowOrder::BottomUp);
        return text ? *text : "<unreadable>";
    }

    // Held by pointer so that the camera test can put a scene with another screen size in its
    // place.
    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(SendDeviceListPageTest, SelectionColoursTheRowAndSwapsSendAndSelectAll)
{
    AddDevices(kDevices);
    mScene->Open(mScene->mSendList);
    EXPECT_EQ(mScene->Header(), "Senden");
    auto* page = SendList();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Rows().size(), 3u);
    // In the list's order: by place number as text.
    EXPECT_EQ(Row(0).PlaceNr->GetText(), "12");
    EXPECT_EQ(Row(1).PlaceNr->GetText(), "2");
    EXPECT_EQ(Row(2).PlaceNr->GetText(), "7");

    // Copied before the first tap, as the reference for the fields a selection must leave alone
    // and for the full comparison after the row is deselected.
    const platform::ColorBlock original = Row(1).ButtonObj->Colors();
    EXPECT_FALSE(Shown(page->SendButton));
    EXPECT_TRUE(Shown(page->SelectAllButton));

    mScene->TapOn(Row(1).GetGameObject());
    mScene->Step();
    EXPECT_TRUE(Row(1).Selected());
    EXPECT_TRUE(Shown(page->SendButton));
    EXPECT_FALSE(Shown(page->SelectAllButton));
    // Normal, highlighted and selected state all take the row's SelectedColor. Pressed is that
    // colour times 0.9 in all four channels, so a channel of 0.5 becomes 0.45 and full opacity
    // becomes 0.9.
    const platform::ColorBlock selected = Row(1).ButtonObj->Colors();
    const platform::Color c = Row(1).SelectedColor;
    EXPECT_EQ(selected.normalColor, c);
    EXPECT_EQ(selected.highlightedColor, c);
    EXPECT_EQ(selected.selectedColor, c);
    // Opacity too: a pressed selected row is a little see-through.
    EXPECT_EQ(selected.pressedColor, platform::Color(c.r * 0.9f, c.g * 0.9f, c.b * 0.9f, c.a * 0.9f));
    EXPECT_EQ(selected.disabledColor, original.disabledColor);
    EXPECT_EQ(selected.fadeDuration, original.fadeDuration);

    // A second tap takes the selection back. The whole colour block has to match the first copy,
    // so a pressed colour left over from the selection would be noticed.
    mScene->TapOn(Row(1).GetGameObject());
    mScene->Step();
    EXPECT_FALSE(Row(1).Selected());
    EXPECT_EQ(Row(1).ButtonObj->Colors(), original);
    EXPECT_FALSE(Shown(page->SendButton));
    EXPECT_TRUE(Shown(page->SelectAllButton));

    Tap(page->SelectAllButton);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Row(i).Selected()) << i;
    EXPECT_TRUE(Shown(page->SendButton));
    EXPECT_FALSE(Shown(page->SelectAllButton));
}

TEST_F(SendDeviceListPageTest, TheDisplayCyclesTheSelectedDevicesOneCodeASecondAndKeepsTheSelection)
{
    AddDevices(kDevices);
    mScene->Open(mScene->mSendList);
    // Rows 0 and 2 are chosen and the one between them is left out, so sending the whole list or
    // an unbroken range would not give the expected chunks.
    mScene->TapOn(Row(0).GetGameObject());
    mScene->Step();
    mScene->TapOn(Row(2).GetGameObject());
    mScene->Step();
    EXPECT_TRUE(mScene->Screenshot("SendDeviceListPage-Auswahl"));
    Tap(SendList()->SendButton);
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "QRCodeSendDataPage");
    EXPECT_TRUE(mScene->Screenshot("QRCodeSendDataPage"));
    EXPECT_EQ(mScene->Header(), "Senden");
    auto* display = Display();
    ASSERT_NE(display, nullptr);

    // The expected chunks: the export of the two selected devices.
    const std::string json = DeviceListManagerScript::Instance()->ExportDeviceListToJson(
        std::vector<std::string>{"KWO-000012", "KWO-000007"});
    // The expected pieces come from an export made here, not from the page. The comparison
    // therefore also needs two exports of the same ids to give the same data.
    const auto pieces = QRCodeDataTransfer::GetPreparedSendData(json);
    ASSERT_GE(pieces.size(), 1u);
    // Reading the export back shows that it holds exactly the two chosen devices, before its
    // pieces are used as the yardstick.
    const auto list = ExportedList::ImportFromJson(json);
    ASSERT_EQ(list.GetList().size(), 2u);

    // Step in small frames so that a piece change shows within a frame of
    // its second, however long the switch above took.
    const auto now = [] { return platform::Time::RealtimeSinceStartup(); };
    std::vector<std::string> seen;
    std::vector<double> changes;
    // A weak pointer watches the texture without owning it. A shared pointer would keep the old
    // texture alive and make the check below fail by itself.
    std::weak_ptr<platform::Texture2D> previous;
    std::string last;
    const double start = now();
    // Runs long enough for a full round and the start of the next: with three pieces it lasts 5.5
    // seconds, in which the first code comes up again.
    while (now() - start < static_cast<double>(pieces.size()) + 2.5) {
        const std::string chunk = ShownChunk();
        // Only changes are recorded. The last chunk starts out empty, so the first code counts as
        // a change too, and at that point there is no earlier texture to check.
        if (chunk != last) {
            // Has to come before the new texture is stored in previous, or the check would find
            // the code now on the display and report it as left over.
            if (auto gone = previous.lock())
                ADD_FAILURE() << "the texture of the code before is still alive";
            previous = display->CodeTexture();
            seen.push_back(chunk);
            changes.push_back(now());
            // The running number keeps growing while the caption wraps. With three pieces the
            // fourth code has index 3, and 3 % 3 = 0 asks for the caption of the first piece
            // again.
            const size_t index = seen.size() - 1;
            EXPECT_EQ(display->PieceText->GetText(),
                QRCodeSendDataPageScript::PieceCaption(index % pieces.size(), pieces.size()));
            last = chunk;
        }
        // A frame of 0.01 seconds is half the 0.02 allowed for the gaps below, so a change noticed
        // one frame late still passes.
        mScene->H().Step(1, 0.01f);
    }
    // One more code than there are pieces proves that the display went back to the first one after
    // the last.
    ASSERT_GE(seen.size(), pieces.size() + 1);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i % pieces.size())) << i;
    // The first code showed before the page had slid in.
    for (size_t i = 2; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i] - changes[i - 1], 1.0, 0.02) << i;
    if (pieces.size() == 1) {
        EXPECT_EQ(display->PieceText->GetText(), "Teil 1 von 1");
    }

    // Cancel: the display and its last code go, the selection stays.
    previous = display->CodeTexture();
    // The texture must still be alive before the tap; otherwise the expired check after the cancel
    // would pass without anything having been released.
    ASSERT_FALSE(previous.expired());
    Tap(display->CancelButton);
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "SendDeviceListPage");
    // Looked up afresh, because the display pointer from above must not be used once its page is
    // gone.
    EXPECT_EQ(Display(), nullptr);
    EXPECT_TRUE(previous.expired());
    EXPECT_TRUE(Row(0).Selected());
    EXPECT_FALSE(Row(1).Selected());
    EXPECT_TRUE(Row(2).Selected());
    EXPECT_TRUE(Shown(SendList()->SendButton));
}

// The display is made to be filmed: each code, as a phone camera held over
// the screen sees it (slanted, blurred, noisy, through the screen's gamma),
// reads back as its chunk in both orientations of the sending phone.
TEST_F(SendDeviceListPageTest, EveryCodeOnTheDisplayReadsBackFromACameraFrameOfTheScreen)
{
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        SceneOptions options;
        options.screenWidth = landscape ? 1920 : 1080;
        options.screenHeight = landscape ? 1080 : 1920;
        // Takes the place of the scene from SetUp, which was built without these options. Settling
        // and setting up the cipher are therefore repeated for each orientation.
        mScene = std::make_unique<ScreenScene>(options);
        mScene->Settle();
        ASSERT_TRUE(InitRandomMasterCipher());
        std::vector<Seed> seeds;
        for (int i = 0; i < 30; ++i)
            seeds.push_back(
                {"Spielgerät " + std::to_string(i), std::to_string(i), "ID-" + std::to_string(1000 + i)});
        AddDevices(seeds);
        mScene->Open(mScene->mSendList);
        Tap(SendList()->SelectAllButton);
        Tap(SendList()->SendButton);
        mScene->Settle();
        ASSERT_EQ(mScene->CurrentName(), "QRCodeSendDataPage");
        // Exported without ids, that is the whole list, to match the select-all above. Thirty
        // devices are enough to need several codes, which the next assertion makes sure of.
        const auto pieces = QRCodeDataTransfer::GetPreparedSendData(
            DeviceListManagerScript::Instance()->ExportDeviceListToJson());
        ASSERT_GE(pieces.size(), 3u);

        auto* code = Display()->QRCodeSprite->GetGameObject().GetComponent<platform::RectTransform>();
        const auto corners = code->GetWorldCorners();
        // Turns canvas units into screen pixels for aiming the camera: with a factor of 1.5, a
        // corner at 100 lies at pixel 150. Corners 0 and 2 are opposite each other, so the two of
        // them span the code.
        const float scale = mScene->mCanvas->GetComponent<platform::Canvas>()->ScaleFactor();
        // Starts from the handheld settings and then changes turn and noise. All options, the aim
        // included, are in place before the camera is built from them.
        test::FilmOptions film = test::Handheld();
        film.mShot.mTurnDegrees = -8;
        film.mNoise = 8;
        test::AimAt(film, corners[0].x * scale, corners[0].y * scale, corners[2].x * scale,
            corners[2].y * scale, platform::Screen::Height());
        test::ScreenFilm camera(film);

        // A set, so a code read twice counts once and it does not matter which code is up when
        // filming begins.
        std::set<std::string> read;
        const platform::QrReader reader;
        // One round more than there are pieces, so the display also passes its wrap. With three
        // pieces four frames are read, and the set still ends with three chunks.
        for (size_t shown = 0; shown < pieces.size() + 1; ++shown) {
            const double now = platform::Time::RealtimeSinceStartup();
            // The camera is shown the screen as it is now and asked for a frame half a second
            // later. The scene is not stepped in between, so the frame holds this one code.
            camera.Show(now, mScene->ScreenPixels());
            const auto frame = camera.Frame(now + 0.5);
            ASSERT_TRUE(frame);
            // The picture is written only when the variable names a folder, and only for the first
            // code of each orientation.
            if (const char* dir = std::getenv("KWO_SCREENSHOT_DIR"); dir && shown == 0) {
                EXPECT_TRUE(platform::WritePngFile(std::string(dir) + "/CameraFrameOfTheDisplay-"
                        + (landscape ? "landscape" : "portrait") + ".png",
                    *frame));
            }
            const auto text = reader.Read(*frame);
            EXPECT_TRUE(text) << "code " << shown << " unreadable";
            if (text)
                read.insert(*text);
            // Steps on until another chunk is shown. The limit of 200 frames keeps a display that
            // stands still from hanging the test; the missing chunks then fail the comparison
            // below.
            const std::string before = ShownChunk();
            for (int i = 0; i < 200 && ShownChunk() == before; ++i)
                mScene->Step();
        }
        std::set<std::string> chunks;
        for (size_t i = 0; i < pieces.size(); ++i)
            chunks.insert(QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i));
        // Equal sets mean that no chunk was missed and that nothing was read which is not part of
        // the export.
        EXPECT_EQ(read, chunks);
    }
}

TEST_F(SendDeviceListPageTest, ASelectionTooLargeForOneTransferIsNotSentAndTheListSaysSo)
{
    // Names and keys that gzip cannot shrink: some 110 bytes of compressed
    // data per device, so 1,500 devices need more than 999 codes.
    std::mt19937 random(7);
    // The size passed in must be the alphabet's length, 52 for the letters and 16 for the hex
    // digits, as it bounds the index; a larger one would read past the text.
    const auto text = [&](const char* alphabet, size_t size, size_t length) {
        std::string out;
        for (size_t i = 0; i < length; ++i)
            out += alphabet[random() % size];
        return out;
    };
    std::vector<std::shared_ptr<Device>> devices;
    for (int i = 0; i < 1500; ++i)
        devices.push_back(
            std::make_shared<Device>(text("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, 120),
                std::to_string(i), "ID" + std::to_string(i), text("0123456789ABCDEF", 16, 32)));
    auto& list = DeviceListManagerScript::Instance()->Manager()->List();
    list.AddDevices(devices);
    list.Save();
    // Makes sure the list really is over the limit, so the refusal below has the cause the test
    // names. It also shows that GetPreparedSendData itself cuts nothing off: it returns more
    // pieces than allowed, and the limit has to be applied before sending.
    ASSERT_GT(
        QRCodeDataTransfer::GetPreparedSendData(DeviceListManagerScript::Instance()->ExportDeviceListToJson())
            .size(),
        QRCodeDataTransfer::mcMaxPieceCount);

    mScene->Open(mScene->mSendList);
    auto* page = SendList();
    ASSERT_EQ(page->Rows().size(), 1500u);
    EXPECT_FALSE(page->TooLargeHint->ActiveInHierarchy());
    Tap(page->SelectAllButton);
    Tap(page->SendButton);
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "SendDeviceListPage");
    EXPECT_EQ(Display(), nullptr);
    EXPECT_TRUE(page->TooLargeHint->ActiveInHierarchy());
    EXPECT_TRUE(mScene->Screenshot("SendDeviceListPage-ZuGross"));
    EXPECT_EQ(page->TooLargeHint->GetComponentInChildren<platform::Text>()->GetText(),
        SendDeviceListPageScript::mcTooLargeText);

    // A smaller selection goes, and the line goes with the change.
    for (size_t i = 100; i < page->Rows().size(); ++i)
        page->Rows()[i]->SetSelected(false);
    // Rows 0 to 99 are still selected, 100 of the 1,500. They were changed by direct calls and not
    // by taps, so a frame is given here before the hint is looked at.
    mScene->Step();
    EXPECT_FALSE(page->TooLargeHint->ActiveInHierarchy());
    Tap(page->SendButton);
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "QRCodeSendDataPage");
    // The id is looked for because ShownChunk also returns text when there is no code or it cannot
    // be read; a non-empty result alone would prove nothing.
    EXPECT_NE(ShownChunk().find(QRCodeDataTransfer::mcQRCodeId), std::string::npos);
}

TEST_F(SendDeviceListPageTest, AnEmptyListShowsNoRowsAndOnlySelectAll)
{
    mScene->Open(mScene->mSendList);
    auto* page = SendList();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->Rows().empty());
    EXPECT_FALSE(Shown(page->SendButton));
    EXPECT_TRUE(Shown(page->SelectAllButton));
    // Selecting all of no rows selects nothing, so the send button has to stay hidden even after
    // this tap.
    Tap(page->SelectAllButton);
    EXPECT_FALSE(Shown(page->SendButton));
}

} // namespace
} // namespace kwo::screens_test
