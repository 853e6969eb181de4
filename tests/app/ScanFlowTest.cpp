// Adding devices by their labels on the real main scene: the harness's
// scripted camera films labels drawn by the QR writer as a phone camera
// sees them, the scanner reads them and hands the device to the new-device
// page, apply stores it, and the device list shows it with the service
// tool's code. Codes that are no label, cancel, a stored id, turning the
// phone and a phone without a camera.
#include "app/AppHarness.h"

#include "platform/base/RgbaImage.h"
#include "platform/camera/CameraShot.h"
#include "platform/qr/QrWriter.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Transform.h"
#include "screens/devices/EditDeviceListElementScript.h"
#include "screens/devices/EditDeviceListPageScript.h"
#include "screens/devices/NewDevicePageScript.h"
#include "screens/devices/QRCodeScannerPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "store/Device.h"

#include <algorithm>
#include <cmath>

namespace kwo::test {
namespace {

using platform::InputField;
using platform::RgbaImage;

constexpr const char* kOldKey = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
constexpr const char* kNewKey = "00112233445566778899AABBCCDDEEFF";
const AppHarness::SeedDevice kStored{"Merkur Disc", "5", "A1B2C3D4E5F6", kOldKey};

// The 77-character label text: id 12, name padded to 24 characters, place
// 3, key 32 (the names here are of the 16-bit units one character each).
std::string Label(
    const std::string& id, const std::string& name, const std::string& place, const std::string& key)
{
    size_t characters = 0;
    for (unsigned char c : name)
        characters += (c & 0xC0) != 0x80;
    return "kwomz7" + id + name + std::string(24 - characters, ' ') + place + key;
}

// A camera frame of 1280 x 720 showing the code of `text` as `view` films it.
RgbaImage Filmed(const std::string& text, const platform::ShotOptions& view = {})
{
    return platform::CameraShot::Take(platform::QrWriter::Write(text, 400), view);
}

class ScanFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mApp.Seed({kStored});
        mApp.Boot();
        mApp.LogInFully();
        mApp.OpenSettings();
        mApp.Press("EditDevicesButton");
        mApp.Settle();
        ASSERT_EQ(mApp.CurrentPage(), "EditDeviceListPage");
    }

    platform::ScriptedCamera& Camera() { return mApp.H().Camera(); }
    QRCodeScannerPageScript* Scanner()
    {
        return mApp.CurrentClone() ? mApp.CurrentClone()->GetComponent<QRCodeScannerPageScript>() : nullptr;
    }
    void OpenScanner()
    {
        mApp.Press("NewDeviceButton");
        mApp.Settle();
        ASSERT_EQ(mApp.CurrentPage(), "QRCodeScannerPage");
        EXPECT_EQ(mApp.Header(), "QRCodeScan");
    }
    // Films `frame` until the page changes; true when it did.
    bool FilmUntilTheScannerLeaves(const RgbaImage& frame, int maxFrames = 40)
    {
        for (int i = 0; i < maxFrames; ++i) {
            Camera().Push(frame);
            mApp.Step();
            if (mApp.CurrentPage() != "QRCodeScannerPage")
                return true;
        }
        return false;
    }
    std::shared_ptr<Device> Stored(const std::string& id)
    {
        auto scope = mApp.MakeCurrent();
        for (const auto& device : DeviceListManagerScript::Instance()->GetDeviceList())
            if (device->DeviceId() == id)
                return device;
        return nullptr;
    }
    size_t StoredCount()
    {
        auto scope = mApp.MakeCurrent();
        return DeviceListManagerScript::Instance()->GetDeviceList().size();
    }

    AppHarness mApp;
};

TEST_F(ScanFlowTest, LabelsFilmedAsAPhoneSeesThemAreReadAndApplyStoresTheDeviceWithTheToolsCode)
{
    const std::string label = Label("0123456789AB", "Triomint Würfel", "017", kNewKey);
    for (const platform::NamedShot& view : platform::CameraShot::PhoneViews()) {
        SCOPED_TRACE(view.mName);
        OpenScanner();
        const RgbaImage frame = Filmed(label, view.mOptions);
        ASSERT_EQ(frame.mWidth, 1280);
        ASSERT_TRUE(FilmUntilTheScannerLeaves(frame)) << "label not read";
        ASSERT_EQ(mApp.CurrentPage(), "NewDevicePage");
        mApp.Settle();
        EXPECT_EQ(mApp.Header(), "NeuesGerät");
        EXPECT_EQ(mApp.Get<InputField>("DeviceId")->GetText(), "0123456789AB");
        EXPECT_EQ(mApp.Get<InputField>("DeviceName")->GetText(), "Triomint Würfel");
        EXPECT_EQ(mApp.Get<InputField>("PlaceNr")->GetText(), "017");
        EXPECT_FALSE(mApp.Get<InputField>("DeviceId")->IsInteractable());
        // Looked at, then dropped: the next view is scanned afresh.
        mApp.Press("CancelButton");
        mApp.Settle();
        ASSERT_EQ(mApp.CurrentPage(), "EditDeviceListPage");
        EXPECT_EQ(StoredCount(), 1u);
        auto scope = mApp.MakeCurrent();
        EXPECT_FALSE(QRCodeScannerPageScript::NewDevice());
    }

    // The last time the device is taken: apply stays off until the page has
    // the device, the name is stored trimmed.
    OpenScanner();
    const RgbaImage frame = Filmed(label);
    bool sawDisabledApply = false;
    for (int i = 0; i < 40 && mApp.CurrentPage() != "NewDevicePage"; ++i) {
        Camera().Push(frame);
        mApp.Step();
    }
    ASSERT_EQ(mApp.CurrentPage(), "NewDevicePage");
    for (int i = 0; i < 10; ++i) {
        auto* page = mApp.CurrentClone()->GetComponent<NewDevicePageScript>();
        if (!page->GetNewDevice())
            sawDisabledApply = !page->ApplyButton->IsInteractable();
        else
            break;
        mApp.Step();
    }
    EXPECT_TRUE(sawDisabledApply) << "the page showed before it had its device, with apply disabled";
    mApp.Settle();
    EXPECT_TRUE(mApp.Get<platform::Button>("ApplyButton")->IsInteractable());
    mApp.Type("DeviceName", "  Würfelglück Nord  ");
    mApp.Press("ApplyButton");
    mApp.Settle();
    ASSERT_EQ(mApp.CurrentPage(), "EditDeviceListPage");
    const auto stored = Stored("0123456789AB");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->DeviceName(), "Würfelglück Nord");
    EXPECT_EQ(stored->PlaceNr(), "017");
    EXPECT_EQ(stored->AesKey(), kNewKey);

    // Back through the settings to the device list: the row, and its code.
    mApp.Press("BackButton");
    mApp.Settle();
    mApp.Press("BackButton");
    mApp.Settle();
    ASSERT_EQ(mApp.CurrentPage(), "DeviceInfoListPage");
    const std::vector<std::string> rows = mApp.RowNames();
    EXPECT_EQ(rows, (std::vector<std::string>{kStored.name, "Würfelglück Nord"}));
    auto* list = mApp.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
    for (const auto& row : list->Rows())
        if (row->DeviceName->GetText() == "Würfelglück Nord")
            row->DeviceButton->Press();
    mApp.Settle();
    ASSERT_EQ(mApp.CurrentPage(), "CodeInfoPage");
    const std::string toolCode = ToolCode("0123456789AB", kNewKey, mApp.H().Clock().UtcNowTicks());
    ASSERT_EQ(toolCode.size(), 4u) << toolCode;
    EXPECT_EQ(mApp.TextOf("Code"), "Code " + toolCode);
}

TEST_F(ScanFlowTest, ForeignCodesKeepScanningCancelLeavesNothingAndAStoredIdIsReplaced)
{
    OpenScanner();
    const int decodedBefore = Scanner()->DecodedFrameCount();
    for (const std::string& text : {std::string("https://example.com/kein-etikett"),
             std::string("kwomz7-zu-kurz"), Label("0123456789AB", "Name", "017", kNewKey) + "0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(FilmUntilTheScannerLeaves(Filmed(text), 10));
        EXPECT_FALSE(mApp.H().IsActive(main_scene::kErrorDialog)) << "no message";
        auto scope = mApp.MakeCurrent();
        EXPECT_FALSE(QRCodeScannerPageScript::NewDevice());
    }
    // The camera start takes the first picture; every later one is decoded.
    EXPECT_GE(Scanner()->DecodedFrameCount() - decodedBefore, 29) << "every new frame is decoded";
    // Frames that bring nothing new are not decoded again.
    const int decoded = Scanner()->DecodedFrameCount();
    mApp.Step(5);
    EXPECT_EQ(Scanner()->DecodedFrameCount(), decoded);

    mApp.Press("CancelButton");
    mApp.Settle();
    EXPECT_EQ(mApp.CurrentPage(), "EditDeviceListPage");
    EXPECT_FALSE(mApp.Switcher().GetPageClone(mApp.Scene().NewDevicePage));
    {
        auto scope = mApp.MakeCurrent();
        EXPECT_FALSE(QRCodeScannerPageScript::NewDevice());
        EXPECT_FALSE(Camera().IsPlaying()) << "the camera is released with the page";
    }

    // The label of a machine already stored: its name, place and key are
    // the label's after apply, and it is still one device.
    OpenScanner();
    ASSERT_TRUE(FilmUntilTheScannerLeaves(Filmed(Label(kStored.id, "Merkur Neu", "009", kNewKey))));
    mApp.Settle();
    ASSERT_EQ(mApp.CurrentPage(), "NewDevicePage");
    mApp.Press("ApplyButton");
    mApp.Settle();
    ASSERT_EQ(mApp.CurrentPage(), "EditDeviceListPage");
    EXPECT_EQ(StoredCount(), 1u);
    const auto stored = Stored(kStored.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->DeviceName(), "Merkur Neu");
    EXPECT_EQ(stored->PlaceNr(), "009");
    EXPECT_EQ(stored->AesKey(), kNewKey);
    auto* editList = mApp.CurrentClone()->GetComponent<EditDeviceListPageScript>();
    ASSERT_EQ(editList->Rows().size(), 1u);
    EXPECT_EQ(editList->Rows()[0]->DeviceName->GetText(), "Merkur Neu");
}

TEST_F(ScanFlowTest, TurningThePhoneReopensTheCameraAndTheTurnIsNeverAddedUp)
{
    Camera().SetVideoRotationAngle(90);
    OpenScanner();
    const RgbaImage empty = Filmed("kein Etikett");
    for (int i = 0; i < 5; ++i) {
        Camera().Push(empty);
        mApp.Step();
    }
    EXPECT_EQ(Camera().OpenCount(), 1);
    auto spriteZ = [&] {
        auto scope = mApp.MakeCurrent();
        return std::fmod(
            Scanner()->CameraSprite->GetGameObject().GetTransform().EulerAngles().z + 360.f, 360.f);
    };
    EXPECT_NEAR(spriteZ(), 270.f, 0.01f);
    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(mApp.H().Rotate());
        for (int i = 0; i < 5; ++i) {
            Camera().Push(empty);
            mApp.Step();
        }
        EXPECT_EQ(Camera().OpenCount(), 1 + turn);
        EXPECT_NEAR(spriteZ(), 270.f, 0.01f);
        EXPECT_EQ(mApp.CurrentPage(), "QRCodeScannerPage");
    }
    // Still scanning after the turns.
    ASSERT_TRUE(FilmUntilTheScannerLeaves(Filmed(Label("0123456789AB", "Gedreht", "003", kNewKey))));
    EXPECT_EQ(mApp.CurrentPage(), "NewDevicePage");
}

TEST_F(ScanFlowTest, ACameraThatReportsAQuarterTurnIsShownUprightEitherWay)
{
    // A filmed label (no device label, so the scanner stays) with the
    // frame's left edge painted red: turned upright clockwise, the red
    // edge is the top of the picture; anticlockwise, the bottom.
    RgbaImage frame = Filmed("kein Etikett");
    for (int y = 0; y < frame.mHeight; ++y)
        for (int x = 0; x < 80; ++x) {
            uint8_t* p = frame.Row(y) + static_cast<size_t>(x) * 4;
            p[0] = 255, p[1] = 0, p[2] = 0;
        }
    platform::Renderer2D& renderer = mApp.AttachRenderer();
    for (const int angle : {90, 270}) {
        SCOPED_TRACE(angle);
        Camera().SetVideoRotationAngle(angle);
        OpenScanner();
        for (int i = 0; i < 5; ++i) {
            Camera().Push(frame);
            mApp.Step();
        }
        ASSERT_EQ(mApp.CurrentPage(), "QRCodeScannerPage");
        // Where red lies on the drawn screen (rows from the top).
        int left = renderer.Width(), right = -1, top = renderer.Height(), bottom = -1;
        for (int y = 0; y < renderer.Height(); y += 2)
            for (int x = 0; x < renderer.Width(); x += 2) {
                const auto px = renderer.ReadPixel(x, y);
                if (px && px->r > 200 && px->g < 60 && px->b < 60) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(right, 0) << "no preview drawn";
        EXPECT_GT(right - left, 4 * (bottom - top)) << "the red edge runs across the screen";
        const int middle = renderer.Height() / 2;
        if (angle == 90) {
            EXPECT_LT(bottom, middle) << "the picture's left edge is its top";
        } else {
            EXPECT_GT(top, middle) << "the picture's left edge is its bottom";
        }
        mApp.Press("CancelButton");
        mApp.Settle();
    }
}

TEST_F(ScanFlowTest, WithoutACameraTheScannerClosesItself)
{
    Camera().SetOpenFails(true);
    mApp.Press("NewDeviceButton");
    mApp.Settle();
    EXPECT_EQ(mApp.CurrentPage(), "EditDeviceListPage");
    EXPECT_FALSE(mApp.H().IsActive(main_scene::kErrorDialog));
    EXPECT_FALSE(mApp.Switcher().GetPageClone(mApp.Scene().QRCodeScannerPage));
    auto scope = mApp.MakeCurrent();
    EXPECT_FALSE(QRCodeScannerPageScript::NewDevice());
}

} // namespace
} // namespace kwo::test
