// The receive screen on the real page with the harness's scripted camera:
// the progress in whole per cent with a mark per piece, the import and the
// second at "100%" with the cancel button locked, lists that cannot be
// imported (reception starts over, nothing stored changes, the page never
// hangs on a code it keeps seeing), and a phone without a camera.
#include "screens/ScreenScene.h"

#include "platform/camera/CameraShot.h"
#include "platform/qr/QrWriter.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "render/SpriteScript.h"
#include "screens/devices/PieceMarks.h"
#include "screens/devices/QRCodeReceiveDataPageScript.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "store/ExportedList.h"
#include "transfer/QRCodeDataReveiver.h"
#include "transfer/QRCodeDataTransfer.h"

#include <memory>
#include <string>
#include <vector>

namespace kwo::screens_test {
namespace {

class ReceivePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScene = std::make_unique<ScreenScene>();
        mScene->Settle();
        ASSERT_TRUE(InitRandomMasterCipher());
        mStored = std::make_shared<Device>("Eigenes Gerät", "5", "KWO-OWN", kDeviceKey);
        DeviceListManagerScript::Instance()->AddDevice(mStored);
    }

    // The export of `count` devices, as another phone would send it.
    static std::string Export(int count)
    {
        DeviceList list;
        std::vector<std::shared_ptr<Device>> devices;
        for (int i = 0; i < count; ++i)
            devices.push_back(std::make_shared<Device>("Gerät " + std::to_string(i), std::to_string(10 + i),
                "KWO-" + std::to_string(7000 + i * 37),
                "A1B2C3D4E5F60718293A4B5C6D7E8F" + std::to_string(10 + i % 90)));
        list.AddDevices(devices);
        return list.ExportToJson(std::nullopt);
    }
    // One device with short fields: an export that fits one code.
    static std::string SmallExport(const std::string& name)
    {
        DeviceList list;
        list.AddDevices(std::vector{std::make_shared<Device>(name, "1", "K1", "0A")});
        return list.ExportToJson(std::nullopt);
    }
    // The smallest export that takes `pieces` codes.
    static std::string ExportOfPieces(size_t pieces)
    {
        for (int count = 1; count < 500; ++count) {
            std::string json = Export(count);
            if (QRCodeDataTransfer::GetPreparedSendData(json).size() == pieces)
                return json;
        }
        ADD_FAILURE() << "no export of " << pieces << " pieces";
        return {};
    }

    // A camera frame of the chunk, as the camera of the receiving phone sees it.
    static platform::RgbaImage FrameOf(const std::string& chunk)
    {
        platform::ShotOptions shot;
        shot.mSide = 520;
        shot.mTurnDegrees = 4;
        return platform::CameraShot::Take(platform::QrWriter::Write(chunk, 600), shot);
    }
    static std::vector<platform::RgbaImage> FramesOf(const std::string& json)
    {
        const auto pieces = QRCodeDataTransfer::GetPreparedSendData(json);
        std::vector<platform::RgbaImage> frames;
        for (size_t i = 0; i < pieces.size(); ++i)
            frames.push_back(FrameOf(QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i)));
        return frames;
    }

    QRCodeReceiveDataPageScript* Page()
    {
        return mScene->PageScript<QRCodeReceiveDataPageScript>(mScene->mReceive);
    }
    std::string Progress() { return Page() ? Page()->ProgressText->GetText() : "<closed>"; }
    // One camera frame, and the app's frame that takes it in.
    void Show(const platform::RgbaImage& frame)
    {
        mScene->H().Camera().Push(frame);
        mScene->Step();
    }
    // Opens the page and lets its camera start on a frame without a code.
    void OpenWithCamera()
    {
        mScene->Open(mScene->mSettings);
        mScene->Open(mScene->mReceive);
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(mScene->Header(), "Empfangen");
        EXPECT_EQ(Progress(), "0%");
        const platform::RgbaImage dark(1280, 720);
        for (int i = 0; i < 10 && !Page()->Receiver(); ++i)
            Show(dark);
        ASSERT_NE(Page()->Receiver(), nullptr) << "the camera did not start";
    }
    size_t StoredCount() { return DeviceListManagerScript::Instance()->GetDeviceList().size(); }

    std::unique_ptr<ScreenScene> mScene;
    std::shared_ptr<Device> mStored;
};

TEST_F(ReceivePageTest, ProgressInWholePercentWithAMarkPerPieceThenTheImportAndOneLockedSecond)
{
    const std::string json = ExportOfPieces(3);
    const auto frames = FramesOf(json);
    ASSERT_EQ(frames.size(), 3u);
    OpenWithCamera();
    EXPECT_FALSE(Page()->PieceMarksImage->GetGameObject().ActiveSelf());

    // The pieces in the order 2, 0, 2: a repeat counts once.
    const auto marked = [&](size_t piece) {
        auto texture = Page()->PieceMarksImage->Texture();
        int x = 0, y = 0;
        PieceMarks::MarkOrigin(piece, 3, x, y);
        return texture && texture->GetPixel32(x, y) == platform::Color32::From(theme::kPrimary);
    };
    Show(frames[2]);
    EXPECT_EQ(Progress(), "33%");
    EXPECT_TRUE(Page()->PieceMarksImage->GetGameObject().ActiveSelf());
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(0));
    Show(frames[0]);
    EXPECT_EQ(Progress(), "66%");
    Show(frames[2]);
    EXPECT_EQ(Progress(), "66%");
    EXPECT_TRUE(mScene->Screenshot("QRCodeReceiveDataPage-Teilweise"));
    EXPECT_EQ(StoredCount(), 1u) << "nothing is imported before the last piece";

    Show(frames[1]);
    EXPECT_EQ(Progress(), "100%");
    EXPECT_EQ(StoredCount(), 1u + static_cast<size_t>(ExportedList::ImportFromJson(json).GetList().size()));
    EXPECT_FALSE(Page()->CancelButton->IsInteractable());
    // A tap on cancel in that second does nothing; the page goes by itself.
    Page()->CancelButton->Press();
    mScene->H().StepSeconds(0.9);
    EXPECT_EQ(mScene->CurrentName(), "QRCodeReceiveDataPage");
    mScene->H().StepSeconds(0.2);
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "SettingsPage");
    EXPECT_EQ(Page(), nullptr);
}

TEST_F(ReceivePageTest, AListThatCannotBeImportedStartsTheReceptionOverAndChangesNothing)
{
    struct Case {
        const char* name;
        std::string json;
    };
    std::string badChecksum = SmallExport("Gerät A");
    badChecksum.replace(badChecksum.find("Gerät A"), 8, "Gerät B");
    const Case cases[] = {
        {"a list of no devices", DeviceList().ExportToJson(std::nullopt)},
        {"a checksum that does not match", badChecksum},
        {"no device list at all", "{\"hallo\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        OpenWithCamera();
        const auto frames = FramesOf(c.json);
        ASSERT_EQ(frames.size(), 1u);
        // A one-piece transfer completes on every frame that shows it; the
        // page must go on to the next frame each time.
        for (int i = 0; i < 5; ++i)
            Show(frames[0]);
        EXPECT_EQ(Progress(), "0%");
        EXPECT_EQ(mScene->CurrentName(), "QRCodeReceiveDataPage");
        ASSERT_EQ(StoredCount(), 1u);
        EXPECT_EQ(DeviceListManagerScript::Instance()->GetDeviceList()[0], mStored);
        EXPECT_EQ(mStored->DeviceName(), "Eigenes Gerät");

        // A good transfer after it still arrives.
        for (const auto& frame : FramesOf(SmallExport("Gerät C")))
            Show(frame);
        EXPECT_EQ(Progress(), "100%");
    }
}

TEST_F(ReceivePageTest, TurnedSidewaysThePictureTakesTheHeightBesideTheProgress)
{
    OpenWithCamera();
    const auto box = [](const platform::RectTransform& rt) {
        const auto c = rt.GetWorldCorners();
        return platform::Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    };
    // The camera's picture as drawn: the sprite's size under its scale.
    const auto shown = [&] {
        SpriteScript& sprite = *Page()->CameraSprite;
        const float scale = sprite.GetGameObject().GetTransform().LocalScale().x;
        return platform::Vector2{sprite.Width * scale, sprite.Height * scale};
    };
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        // Turning the phone opens the camera anew on the open page.
        if (landscape) {
            ASSERT_TRUE(mScene->H().Rotate());
        }
        for (int i = 0; i < 5; ++i)
            Show(platform::RgbaImage(1280, 720));
        platform::Canvas::ForceUpdateCanvases();
        const float width = static_cast<float>(platform::Screen::Width());
        const float room = static_cast<float>(platform::Screen::Height()) - theme::kHeaderHeight
            - theme::kTouchTarget - 2.f * theme::kMargin;
        ASSERT_EQ(width > room, landscape);
        const platform::Vector2 picture = shown();
        const platform::Rect progress = box(*Page()->ProgressText->Rect());
        const platform::Rect area = box(
            *Page()->CameraSprite->GetGameObject().GetComponent<platform::RectTransform>()->ParentRect());
        if (landscape) {
            // Beside the texts, not above them: a wide picture gets well over
            // half of the room's height.
            EXPECT_GE(picture.y, 0.75f * room);
            EXPECT_GE(progress.x, area.x + area.width) << "the progress overlaps the picture";
        } else {
            EXPECT_GE(picture.x, 0.85f * width);
            EXPECT_LE(progress.y + progress.height, area.y) << "the progress overlaps the picture";
        }
    }
}

TEST_F(ReceivePageTest, WithoutACameraThePageClosesAsIfCancelled)
{
    mScene->H().Camera().SetOpenFails(true);
    mScene->Open(mScene->mSettings);
    mScene->Open(mScene->mReceive);
    mScene->Step(3);
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "SettingsPage");
    EXPECT_EQ(Page(), nullptr);
}

} // namespace
} // namespace kwo::screens_test
