// How fast a device list goes from phone to phone, measured on two whole
// apps in one process on one fake clock: phone A shows its devices on the
// QR display, phone B's receive screen films A's screen through the camera
// model of the transfer tests (tests/support/ScreenFilm.h).
//
// Simulated time: from B's first camera frame of the display to the import,
// against one cycle of the display (n pieces x 1 s), with n = 20, filmed
// clean and with a tenth of the frames dropped; each is the worst of three
// runs that start at different points of the cycle.
// Wall time: B's frame with a new camera picture (the picture taken in,
// decoded, the progress shown) against decoding the same picture with the
// bare ZXing call the reader makes first.
//
// The last lines are one "RATIO <name> <value> <limit>" per goal.
#define ZX_USE_UTF8 1

#include "SeededApp.h"
#include "app/scene/MainSceneBuilder.h"
#include "platform/base/Clock.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/device/Screen.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/devices/QRCodeReceiveDataPageScript.h"
#include "screens/devices/QRCodeSendDataPageScript.h"
#include "screens/devices/SendDeviceListPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/TimeWatchdogScript.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"
#include "support/PhoneToPhone.h"
#include "transfer/QRCodeDataReveiver.h"
#include "transfer/QRCodeDataTransfer.h"
#include "ui/PageSwitchScript.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwo::bench {
namespace {

constexpr size_t kPieces = 20;
// A --smoke run only shows that the program still works.
constexpr size_t kSmokePieces = 3;

struct Seed {
    std::string name, place, id, key;
};

std::vector<Seed> MakeDevices(int count)
{
    std::mt19937 random(static_cast<uint32_t>(count));
    const auto hex = [&](size_t length) {
        std::string out;
        for (size_t i = 0; i < length; ++i)
            out += "0123456789ABCDEF"[random() % 16];
        return out;
    };
    std::vector<Seed> devices;
    for (int i = 0; i < count; ++i)
        devices.push_back(
            {"Spielgerät Nr. " + std::to_string(i + 1), std::to_string(100 + i), "KWO-" + hex(8), hex(32)});
    return devices;
}

std::vector<std::shared_ptr<Device>> Records(const std::vector<Seed>& seeds)
{
    std::vector<std::shared_ptr<Device>> out;
    for (const auto& s : seeds)
        out.push_back(std::make_shared<Device>(s.name, s.place, s.id, s.key));
    return out;
}

// The smallest list of sample devices whose export takes `pieces` codes.
std::vector<Seed> DevicesForPieces(size_t pieces)
{
    platform::Prefs::Install(platform::PrefsStore::InMemory());
    std::optional<platform::SecretBytes> key(platform::SecretBytes(32));
    platform::RandomBytes(std::span<uint8_t>(key->data(), key->size()));
    if (!Crypt::Init(key))
        throw std::runtime_error("no master cipher");
    std::vector<Seed> found;
    for (int count = 1; count < 2000 && found.empty(); ++count) {
        const auto seeds = MakeDevices(count);
        DeviceList list;
        list.AddDevices(Records(seeds));
        if (QRCodeDataTransfer::GetPreparedSendData(list.ExportToJson(std::nullopt)).size() == pieces)
            found = seeds;
    }
    Crypt::Dispose();
    platform::Prefs::Install(nullptr);
    if (found.empty())
        throw std::runtime_error("no list of sample devices takes " + std::to_string(pieces) + " codes");
    return found;
}

// One phone logged into its settings, headless.
class Phone {
public:
    explicit Phone(const std::vector<Seed>& devices)
    {
        auto current = mHarness.MakeCurrent();
        mStore = OpenSeededStore(mHarness, [&devices] { return Records(devices); });
        platform::AttachUi(mHarness);
        mHarness.Boot([this](platform::Scene&) { mScene = BuildMainScene(); });
        Settle();
        LogIn();
    }

    platform::Harness& H() { return mHarness; }
    MainScene& Scene() { return mScene; }
    void Settle() { SettleSwitcher(mHarness, mScene); }
    void Open(const MainScene::ObjRef& page)
    {
        {
            auto current = mHarness.MakeCurrent();
            mScene.Switcher->Switch(page);
        }
        Settle();
    }
    template <class T> T* PageScript(const MainScene::ObjRef& page)
    {
        const auto clone = mScene.Switcher->GetPageClone(page);
        return clone ? clone->GetComponent<T>() : nullptr;
    }

private:
    void LogIn()
    {
        auto current = mHarness.MakeCurrent();
        if (mScene.Main->AdminLogin(kAdminPassword) != LoginResultType::SUCCEEDED)
            throw std::runtime_error("administrator login failed");
        Settle();
        if (mScene.Main->UserLogin(kUserPassword) != LoginResultType::SUCCEEDED)
            throw std::runtime_error("user login failed");
        Settle();
        if (mScene.Main->SettingsLogin(kAdminPassword) != LoginResultType::SUCCEEDED)
            throw std::runtime_error("settings login failed");
        Settle();
    }

    platform::Harness mHarness;
    std::shared_ptr<platform::PrefsStore> mStore;
    MainScene mScene;
};

void AimAtCode(Phone& a, test::FilmOptions& film)
{
    auto current = a.H().MakeCurrent();
    const auto clone = a.Scene().Switcher->CurrentPageClone();
    const auto code = clone ? clone->FindDescendant("QRCode") : MainScene::ObjRef();
    auto* rect = code ? code->GetComponent<platform::RectTransform>() : nullptr;
    if (!rect)
        throw std::runtime_error("no code on the display");
    const auto corners = rect->GetWorldCorners();
    const float scale = a.Scene().Canvas->GetComponent<platform::Canvas>()->ScaleFactor();
    test::AimAt(film, corners[0].x * scale, corners[0].y * scale, corners[2].x * scale, corners[2].y * scale,
        platform::Screen::Height());
}

struct Timing {
    // Simulated seconds from B's first frame of the display to "100%".
    double transfer = 0;
    // Wall seconds of B's frames that took in a new picture, and of the
    // bare decode of those pictures.
    std::vector<double> frames, decodes;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One transfer: A's display already cycling for `lead` seconds before B's
// camera first sees it.
Timing Transfer(
    const std::vector<Seed>& devices, size_t pieces, double dropShare, double lead, bool timeFrames)
{
    Phone a(devices);
    Phone b({});
    a.Open(a.Scene().SendDeviceListPage);
    {
        auto current = a.H().MakeCurrent();
        auto* list = a.PageScript<SendDeviceListPageScript>(a.Scene().SendDeviceListPage);
        list->OnSelectAllButton();
        list->OnSendDataButton();
    }
    a.Settle();
    a.H().StepSeconds(lead);
    b.Open(b.Scene().QRCodeReceiveDataPage);

    test::FilmOptions film = test::Handheld(dropShare, 5);
    AimAtCode(a, film);
    auto* display = a.PageScript<QRCodeSendDataPageScript>(a.Scene().QRCodeSendDataPage);
    const platform::Ref<QRCodeSendDataPageScript> shown(display);
    test::PhoneToPhone rig(a.H(), b.H(), film,
        [shown]() -> uint64_t { return shown && shown->CodeTexture() ? shown->CodeTexture()->Id() : 0; });

    if (timeFrames)
        rig.TimeReceiverFrames(60);
    Timing t;
    double first = -1;
    const auto* progress = [&]() -> platform::Text* {
        auto* page = b.PageScript<QRCodeReceiveDataPageScript>(b.Scene().QRCodeReceiveDataPage);
        return page ? page->ProgressText.Get() : nullptr;
    }();
    const double end = rig.Now() + 4.0 * static_cast<double>(pieces);
    while (rig.Now() < end) {
        rig.Step();
        if (first < 0 && rig.FramesPushed() > 0)
            first = rig.LastPushTime();
        if (progress && progress->GetText() == "100%") {
            t.transfer = rig.Now() - first;
            break;
        }
    }
    if (t.transfer <= 0)
        throw std::runtime_error("the transfer did not finish");

    // The reader's first call on the same pictures; a picture it cannot
    // read (two codes blended) is left out on both sides.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    for (const auto& frame : rig.TimedFrames()) {
        if (!frame.mPicture)
            continue;
        const auto& picture = *frame.mPicture;
        const ZXing::ImageView view(
            picture.mPixels.data(), picture.mWidth, picture.mHeight, ZXing::ImageFormat::RGBX);
        double best = 1e9;
        bool readFlag = false;
        for (int i = 0; i < 3; ++i) {
            const auto d0 = std::chrono::steady_clock::now();
            const ZXing::Result result = ZXing::ReadBarcode(view, hints);
            const auto d1 = std::chrono::steady_clock::now();
            readFlag = result.isValid();
            best = std::min(best, std::chrono::duration<double>(d1 - d0).count());
        }
        if (!readFlag)
            continue;
        t.frames.push_back(frame.mSeconds);
        t.decodes.push_back(best);
    }
    return t;
}

} // namespace
} // namespace kwo::bench

int main(int argc, char** argv)
{
    using namespace kwo::bench;
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    try {
        const size_t pieces = smoke ? kSmokePieces : kPieces;
        const auto devices = DevicesForPieces(pieces);
        std::printf("%zu devices, %zu codes a cycle\n", devices.size(), pieces);
        const std::vector<double> leads
            = smoke ? std::vector<double>{0.4} : std::vector<double>{0.0, 0.35, 0.7};
        double clean = 0, dropped = 0;
        Timing timed;
        for (double lead : leads) {
            const Timing c = Transfer(devices, pieces, 0.0, lead, lead == leads.front());
            const Timing d = Transfer(devices, pieces, 0.1, lead, false);
            std::printf("start %.2f s into the cycle: clean %.2f s, 10%% dropped %.2f s\n", lead, c.transfer,
                d.transfer);
            clean = std::max(clean, c.transfer);
            dropped = std::max(dropped, d.transfer);
            if (lead == leads.front())
                timed = c;
        }
        const double cycle = static_cast<double>(pieces) * 1.0;
        const double frame = Median(timed.frames), decode = Median(timed.decodes);
        std::printf("receive frame %.2f ms, bare decode %.2f ms (medians of %zu)\n", frame * 1e3,
            decode * 1e3, timed.frames.size());
        std::printf("RATIO transfer_vs_cycle_clean %.3f 1.1\n", clean / cycle);
        std::printf("RATIO transfer_vs_cycle_10pct_drop %.3f 2.0\n", dropped / cycle);
        std::printf("RATIO receive_frame_vs_decode %.3f 1.5\n", decode > 0 ? frame / decode : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transfer_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
