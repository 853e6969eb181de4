#include "app/Tour.h"

#include "app/scene/AppLanguage.h"

#include "app/scene/MainSceneBuilder.h"
#include "i18n/LanguageTable.h"
#include "platform/camera/CameraShot.h"
#include "platform/device/DeviceFlags.h"
#include "platform/device/Permissions.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/qr/QrWriter.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/devices/AListElementScript.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "screens/devices/EditDeviceListElementScript.h"
#include "screens/devices/EditDeviceListPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/TimeWatchdogScript.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "transfer/QRCodeDataTransfer.h"
#include "ui/PageSwitchScript.h"

#include <cctype>
#include <functional>
#include <memory>
#include <optional>

namespace kwo {

namespace {

using ObjRef = platform::Ref<platform::GameObject>;

// Sample data of the walk only.
constexpr const char* kAdminPassword = "Rundgang2026";
constexpr const char* kUserPassword = "3141";
constexpr const char* kChangedAdminPassword = "Rundgang2027";

struct SampleDevice {
    const char* name;
    const char* placeNr;
    const char* id;
    const char* key;
};
constexpr SampleDevice kDevices[] = {
    {"Merkur Disc Löwenherz", "1", "KWO-100001", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"},
    {"Triomint Würfelglück", "2", "KWO-100002", "00112233445566778899AABBCCDDEEFF"},
    {"Spielothek Süd – Großes Rad", "7", "KWO-100007", "A1B2C3D4E5F60718293A4B5C6D7E8F90"},
    {"Ältere Kasse ohne Schlüssel", "12", "KWO-100012", "12"},
};

// A text of the packaged table in one language that the other language
// words differently: a page showing it is not translated. A short one
// counts only as a whole label ("Send" is in "Senden"); a long one also
// within a label, where messages are joined. Texts with "{0}" marks are
// known by their long fixed parts.
struct ForeignText {
    std::string mText;
    bool mWholeOnly;
};
constexpr size_t kLongText = 12;
constexpr size_t kLongPart = 6;

std::vector<ForeignText> TextsOnlyIn(LanguageId language, LanguageId other)
{
    const auto table = app_language::PackagedTable();
    TextTable own;
    TextTable theirs;
    int32_t version = 0;
    MergeLanguageTable(table->mText, language, own, version);
    MergeLanguageTable(table->mText, other, theirs, version);
    std::vector<ForeignText> texts;
    for (const auto& [id, text] : own) {
        // The header row names the languages: no text of a page.
        const auto it = theirs.find(id);
        if (id == "TextId" || it == theirs.end() || it->second == text)
            continue;
        std::vector<std::string> parts(1);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '{' && i + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))
                && text[i + 2] == '}') {
                parts.emplace_back();
                i += 2;
            } else {
                parts.back() += text[i];
            }
        if (parts.size() == 1)
            texts.push_back({std::move(parts.front()), text.size() < kLongText});
        else
            for (std::string& part : parts)
                if (part.size() >= kLongPart)
                    texts.push_back({std::move(part), false});
    }
    return texts;
}

class Walk {
public:
    Walk(int width, int height, std::filesystem::path dir, TourResult& result,
        std::optional<LanguageId> language)
        : mHarness({.screenWidth = width, .screenHeight = height})
        , mDir(std::move(dir))
        , mResult(result)
        , mLanguage(language)
    {
        mStore = platform::PrefsStore::Open(mHarness.DataFolder());
        platform::Prefs::Install(mStore ? mStore : platform::PrefsStore::InMemory());
        mHarness.App().SetPersistentDataPath(mHarness.DataFolder());
        platform::AttachUi(mHarness);
    }
    ~Walk()
    {
        Crypt::Dispose();
        platform::Prefs::Install(nullptr);
    }

    void Boot()
    {
        app_language::SetRunLanguage(mLanguage);
        mHarness.Boot([this](platform::Scene&) { mScene = BuildMainScene(); });
        Settle();
    }

    void Settle()
    {
        for (int i = 0; i < 600 && mScene.Switcher && !mScene.Switcher->IsSwitched(); ++i)
            mHarness.Step();
        mHarness.Step(3);
    }
    void Seconds(double s, float dt = 1.f / 60.f) { mHarness.StepSeconds(s, dt); }

    std::string Page()
    {
        auto page = mScene.Switcher ? mScene.Switcher->CurrentPage() : ObjRef();
        return page ? page->Name() : std::string();
    }
    // Waits (up to a few seconds of frames) for the page to be the current
    // one and its slide to end.
    bool Expect(const std::string& page)
    {
        for (int i = 0; i < 300 && Page() != page; ++i)
            mHarness.Step();
        Settle();
        if (Page() == page)
            return true;
        mResult.mProblems.push_back("expected " + page + ", found " + (Page().empty() ? "no page" : Page()));
        return false;
    }

    ObjRef Find(std::string_view name)
    {
        const ObjRef page = mScene.Switcher ? mScene.Switcher->CurrentPageClone() : ObjRef();
        return page ? page->FindDescendant(name) : ObjRef();
    }

    void Type(std::string_view field, std::string_view text, bool finish = true)
    {
        auto go = Find(field);
        auto* input = go ? go->GetComponentInChildren<platform::InputField>(true) : nullptr;
        if (input)
            input->SetText("");
        if (!input || !platform::Type(mHarness, input->GetGameObject().Path(), text)) {
            mResult.mProblems.push_back("no field " + std::string(field) + " on " + Page());
            return;
        }
        if (finish)
            mHarness.PressEnter();
        mHarness.Step(4);
    }
    void Tap(std::string_view name)
    {
        auto go = Find(name);
        // A button scrolled out of sight is scrolled to first, as a user would.
        if (go)
            if (auto* scroll = go->GetComponentInParent<platform::ScrollRect>()) {
                scroll->ScrollIntoView(*go->GetComponent<platform::RectTransform>());
                mHarness.Step(2);
            }
        if (!go || !platform::Click(mHarness, go->Path()))
            mResult.mProblems.push_back("could not tap " + std::string(name) + " on " + Page());
        mHarness.Step(2);
    }
    // The n-th (from 0) object of that name on the page, as Tap.
    void TapNth(std::string_view name, size_t n)
    {
        const ObjRef page = mScene.Switcher ? mScene.Switcher->CurrentPageClone() : ObjRef();
        std::vector<ObjRef> found;
        if (page)
            for (auto* t : page->GetComponentsInChildren<platform::RectTransform>(false))
                if (t->GetGameObject().Name() == name)
                    found.emplace_back(&t->GetGameObject());
        auto* canvas = mScene.Canvas ? mScene.Canvas->GetComponent<platform::Canvas>() : nullptr;
        if (n >= found.size() || !canvas) {
            mResult.mProblems.push_back(
                "no " + std::to_string(n) + ". " + std::string(name) + " on " + Page());
            return;
        }
        const auto c = found[n]->GetComponent<platform::RectTransform>()->GetWorldCorners();
        mHarness.Tap(canvas->CanvasToScreen((c[0] + c[2]) * 0.5f));
        mHarness.Step(2);
    }
    void TapRow(std::string_view deviceName)
    {
        auto clone = mScene.Switcher->CurrentPageClone();
        auto* list = clone ? clone->GetComponent<DeviceInfoListPageScript>() : nullptr;
        if (list)
            for (const auto& row : list->Rows())
                if (row && row->DeviceName && row->DeviceName->GetText() == deviceName) {
                    // Rows share one name, so the tap goes to the row's own place.
                    auto* rect = row->GetGameObject().GetComponent<platform::RectTransform>();
                    auto* canvas = mScene.Canvas->GetComponent<platform::Canvas>();
                    if (rect && canvas) {
                        const auto c = rect->GetWorldCorners();
                        mHarness.Tap(canvas->CanvasToScreen((c[0] + c[2]) * 0.5f));
                    }
                    Settle();
                    if (Expect("CodeInfoPage")) {
                        auto field = Find("DeviceName");
                        auto* input
                            = field ? field->GetComponentInChildren<platform::InputField>(true) : nullptr;
                        if (!input || input->GetText() != deviceName)
                            mResult.mProblems.push_back(
                                "the code page does not show " + std::string(deviceName));
                    }
                    return;
                }
        mResult.mProblems.push_back("no row " + std::string(deviceName));
    }
    // Taps the row of a device on a list page of any kind (the send list).
    void TapListRow(std::string_view deviceName)
    {
        auto clone = mScene.Switcher->CurrentPageClone();
        if (clone)
            for (auto* row : clone->GetComponentsInChildren<AListElementScript>())
                if (row->DeviceName && row->DeviceName->GetText() == deviceName) {
                    auto* rect = row->GetGameObject().GetComponent<platform::RectTransform>();
                    auto* canvas = mScene.Canvas->GetComponent<platform::Canvas>();
                    if (rect && canvas) {
                        const auto c = rect->GetWorldCorners();
                        mHarness.Tap(canvas->CanvasToScreen((c[0] + c[2]) * 0.5f));
                    }
                    // Past the button's colour fade.
                    mHarness.Step(10);
                    return;
                }
        mResult.mProblems.push_back("no row " + std::string(deviceName) + " on " + Page());
    }
    void Shot(const std::string& name)
    {
        std::filesystem::create_directories(mDir);
        const auto path = mDir / (name + ".png");
        if (platform::Screenshot(mHarness, path.string()))
            mResult.mWritten.push_back(path);
        else
            mResult.mProblems.push_back("could not write " + path.string());
        CheckLanguage(name);
    }

    MainScene& Scene() { return mScene; }
    platform::Harness& H() { return mHarness; }

private:
    // Every text on screen is in the app's current language.
    void CheckLanguage(const std::string& shot)
    {
        if (!mScene.Canvas)
            return;
        auto scope = mHarness.MakeCurrent();
        const LanguageId shown = app_language::Current();
        const LanguageId other = shown == LanguageId::English ? LanguageId::German : LanguageId::English;
        if (mForeignFor != shown) {
            mForeign = TextsOnlyIn(other, shown);
            mForeignFor = shown;
        }
        for (const auto* label : mScene.Canvas->GetComponentsInChildren<platform::Text>(false)) {
            const std::string& text = label->GetText();
            if (text.find("IDS_") != std::string::npos) {
                mResult.mProblems.push_back(shot + " shows an untranslated token: " + text);
                continue;
            }
            for (const ForeignText& foreign : mForeign)
                if (foreign.mWholeOnly ? text == foreign.mText
                                       : text.find(foreign.mText) != std::string::npos) {
                    mResult.mProblems.push_back(shot + " shows a text of the other language: " + text);
                    break;
                }
        }
    }

    platform::Harness mHarness;
    std::shared_ptr<platform::PrefsStore> mStore;
    std::filesystem::path mDir;
    TourResult& mResult;
    std::optional<LanguageId> mLanguage;
    MainScene mScene;
    std::vector<ForeignText> mForeign;
    std::optional<LanguageId> mForeignFor;
};

// The text of a machine's label (id 12, name 24, place 3, key 32) behind
// `marker`, which is "kwomz7" for a label.
std::string LabelText(const std::string& marker, const std::string& name)
{
    return marker + "KWO000100042" + name + std::string(24 - name.size(), ' ') + "042"
        + "F00DBAADC0FFEE0123456789ABCDEF01";
}

// A QR code of `text` in a 1280 x 720 camera frame, held a little askew.
platform::RgbaImage Filmed(const std::string& text)
{
    platform::ShotOptions view;
    view.mTurnDegrees = 12;
    view.mSide = 420;
    view.mLightFalloff = 0.3;
    return platform::CameraShot::Take(platform::QrWriter::Write(text, 420), view);
}

// From the settings page and back: the editing list, the editor of its
// first device, the scanner filming a code that is no label and then a
// machine's label, and the new-device page it leads to.
void WalkDeviceEditing(Walk& walk)
{
    walk.Tap("EditDevicesButton");
    if (!walk.Expect("EditDeviceListPage"))
        return;
    walk.Shot("EditDeviceListPage");
    if (auto page = walk.Scene().Switcher->CurrentPageClone()) {
        auto* list = page->GetComponent<EditDeviceListPageScript>();
        if (list && !list->Rows().empty())
            list->Rows().front()->DeviceButton->Press();
    }
    if (walk.Expect("EditDevicePage")) {
        walk.Shot("EditDevicePage");
        walk.Tap("CancelButton");
    }
    if (!walk.Expect("EditDeviceListPage"))
        return;
    walk.Tap("NewDeviceButton");
    if (walk.Expect("QRCodeScannerPage")) {
        // A code of a label's length that is no label: the scanner keeps
        // looking, with the picture in its preview.
        const platform::RgbaImage other = Filmed(LabelText("kwomz8", "Kein Etikett"));
        for (int i = 0; i < 10; ++i) {
            walk.H().Camera().Push(other);
            walk.H().Step();
        }
        walk.Shot("QRCodeScannerPage");
        const platform::RgbaImage label = Filmed(LabelText("kwomz7", "Novoline Sternenfeld"));
        for (int i = 0; i < 60 && walk.Page() == "QRCodeScannerPage"; ++i) {
            walk.H().Camera().Push(label);
            walk.H().Step();
        }
    }
    if (walk.Expect("NewDevicePage")) {
        walk.Shot("NewDevicePage");
        walk.Tap("CancelButton");
    }
    if (walk.Expect("EditDeviceListPage"))
        walk.Tap("BackButton");
}

// The PIN-display page on the harness's simulated stack: idle, a row
// picked, sending (a display that does not confirm holds the dialog), a
// confirmed send, and the error dialog of a stack that cannot start.
void WalkPinDisplay(Walk& walk)
{
    walk.Tap("InitPINDisplayButton");
    walk.Settle();
    if (!walk.Expect("BTSendDevicePage"))
        return;
    auto& ble = walk.H().Ble().Options();
    walk.Shot("BTSendDevicePage");
    walk.Tap("BTSendDeviceListElement(Clone)");
    walk.Shot("BTSendDevicePage-Auswahl");
    ble.mConfirmedWriteCount = 0;
    walk.Tap("SendButton");
    walk.Seconds(1.5);
    walk.Shot("BTSendDevicePage-Senden");
    walk.Tap("CancelButton");
    walk.Seconds(4);
    ble.mConfirmedWriteCount = -1;
    walk.Tap("SendButton");
    walk.Seconds(2);
    walk.Shot("BTSendDevicePage-Gesendet");
    ble.mStart = platform::SimulatedBleOptions::StartResult::ADAPTER_OFF;
    walk.TapNth("BTSendDeviceListElement(Clone)", 1);
    walk.Tap("SendButton");
    walk.Seconds(1);
    walk.Shot("BTSendDevicePage-Fehler");
    walk.Tap("OkButton");
    walk.Seconds(0.5);
    ble.mStart = platform::SimulatedBleOptions::StartResult::READY;
    walk.Tap("BackButton");
    walk.Settle();
}

void AddSampleDevices()
{
    auto* devices = DeviceListManagerScript::Instance();
    if (!devices)
        return;
    for (const SampleDevice& d : kDevices)
        devices->AddDevice(std::make_shared<Device>(d.name, d.placeNr, d.id, d.key));
}

// The permission loop with the camera denied: the error dialog over the
// start-up header.
void WalkPermission(int width, int height, const std::filesystem::path& dir, TourResult& result,
    std::optional<LanguageId> language)
{
    Walk walk(width, height, dir, result, language);
    // Permissions belong to the walk's own phone, which is current once made.
    platform::Permissions::Deny(platform::Permissions::kCamera);
    walk.Boot();
    walk.Seconds(0.5);
    if (!walk.Page().empty())
        result.mProblems.push_back("the camera was denied, yet the app went on to " + walk.Page());
    walk.Shot("StartPermissionDialog");
}

void WalkApp(int width, int height, const std::filesystem::path& dir, TourResult& result,
    std::optional<LanguageId> language)
{
    Walk walk(width, height, dir, result, language);
    walk.Boot();

    // First run: both password pages, then the (empty) device list.
    if (walk.Expect("ChangeAdminPasswordPage")) {
        walk.Shot("ChangeAdminPasswordPage");
        // Enter in the first field moves on; Enter in the second applies
        // once both agree.
        walk.Type("NewPassword", kAdminPassword);
        walk.Type("RepeatPassword", "Rundgang");
        walk.Shot("ChangeAdminPasswordPage-Unterschiedlich");
        walk.Type("RepeatPassword", kAdminPassword);
        walk.Settle();
    }
    if (walk.Expect("ChangeUserPasswordPage")) {
        walk.Type("NewPassword", "12", false);
        walk.Shot("ChangeUserPasswordPage");
        walk.Type("NewPassword", kUserPassword, false);
        walk.Type("RepeatPassword", kUserPassword, false);
        walk.Tap("ApplyButton");
        walk.Settle();
    }
    if (walk.Expect("DeviceInfoListPage")) {
        walk.Shot("DeviceInfoListPage-Leer");
        AddSampleDevices();
        walk.Tap("LogoutButton");
        walk.Settle();
    }

    // The user login with its error, then the filled list and the codes.
    if (walk.Expect("UserLoginPage")) {
        walk.Shot("UserLoginPage");
        walk.Type("Password", "0000");
        walk.Shot("UserLoginPage-Fehler");
        walk.Type("Password", kUserPassword);
        walk.Settle();
    }
    if (walk.Expect("DeviceInfoListPage")) {
        walk.Shot("DeviceInfoListPage");
        walk.TapRow(kDevices[2].name);
        if (walk.Page() == "CodeInfoPage") {
            walk.Shot("CodeInfoPage");
            // Left open past the end of its minute.
            walk.Seconds(61.0, 0.25f);
            walk.Shot("CodeInfoPage-Abgelaufen");
            walk.Tap("BackButton");
            walk.Settle();
        }
        walk.TapRow(kDevices[3].name);
        if (walk.Page() == "CodeInfoPage") {
            walk.Shot("CodeInfoPage-Fehler");
            walk.Tap("BackButton");
            walk.Settle();
        }
    }

    // The administrator password panel and the settings hub.
    if (walk.Expect("DeviceInfoListPage")) {
        walk.Tap("SettingsButton");
        walk.Shot("AdminPasswordPanel");
        walk.Type("Password", "Falsch123x");
        walk.Seconds(0.5);
        walk.Shot("AdminPasswordPanel-Fehler");
        walk.Type("Password", kAdminPassword);
        walk.Seconds(0.5);
        walk.Settle();
    }
    if (walk.Expect("SettingsPage")) {
        walk.Shot("SettingsPage");
        WalkDeviceEditing(walk);
    }
    if (walk.Expect("SettingsPage"))
        WalkPinDisplay(walk);
    if (walk.Expect("SettingsPage")) {
        walk.Tap("SimplifiedLoginButton");
        walk.Settle();
        // The simplified login on, so that the password change below
        // switches it off and says so.
        if (walk.Expect("SimplifiedLoginPage")) {
            walk.Shot("SimplifiedLoginPage");
            walk.Tap("SimplifiedLoginButton");
            walk.Type("Password", kAdminPassword, false);
            walk.Tap("ApplyButton");
            walk.Settle();
        }
    }
    // The send list with two devices chosen, and the QR display of them.
    if (walk.Expect("SettingsPage")) {
        walk.Tap("SendDevicesButton");
        walk.Settle();
        if (walk.Expect("SendDeviceListPage")) {
            walk.Shot("SendDeviceListPage");
            walk.TapListRow(kDevices[0].name);
            walk.TapListRow(kDevices[2].name);
            walk.Shot("SendDeviceListPage-Auswahl");
            walk.Tap("SendButton");
            walk.Settle();
        }
        if (walk.Expect("QRCodeSendDataPage")) {
            walk.Seconds(1.2);
            walk.Shot("QRCodeSendDataPage");
            walk.Tap("CancelButton");
            walk.Settle();
        }
        if (walk.Expect("SendDeviceListPage")) {
            walk.Tap("BackButton");
            walk.Settle();
        }
    }
    // The receive screen filming another phone's display: the first of its
    // codes is in.
    if (walk.Expect("SettingsPage")) {
        walk.Tap("ReceiveDevicesButton");
        walk.Settle();
        if (walk.Expect("QRCodeReceiveDataPage")) {
            const auto pieces = QRCodeDataTransfer::GetPreparedSendData(
                DeviceListManagerScript::Instance()->ExportDeviceListToJson());
            platform::ShotOptions shot;
            shot.mSide = 480;
            shot.mTurnDegrees = 7;
            shot.mSlantX = 0.15;
            shot.mNoise = 5;
            const auto frame = platform::CameraShot::Take(
                platform::QrWriter::Write(QRCodeDataTransfer::GetQRCodeDataToSend(pieces, 0), 600), shot);
            for (int i = 0; i < 6; ++i) {
                walk.H().Camera().Push(frame);
                walk.H().Step();
            }
            walk.Shot("QRCodeReceiveDataPage-Teilweise");
            walk.Tap("CancelButton");
            walk.Settle();
        }
    }
    if (walk.Expect("SettingsPage")) {
        walk.Tap("AdminPasswordButton");
        walk.Settle();
        if (walk.Expect("ChangeAdminPasswordPage")) {
            walk.Shot("ChangeAdminPasswordPage-Einstellungen");
            walk.Type("NewPassword", kChangedAdminPassword);
            walk.Type("RepeatPassword", kChangedAdminPassword);
            walk.Settle();
        }
    }
    if (walk.Expect("SettingsPage")) {
        walk.Shot("SettingsPage-PasswortGeaendert");
        walk.Tap("BackButton");
        walk.Settle();
    }

    // Three wrong user passwords drop the administrator login too.
    if (walk.Expect("DeviceInfoListPage")) {
        walk.Tap("LogoutButton");
        walk.Settle();
        for (int i = 0; i < 3; ++i)
            walk.Type("Password", "0000");
        walk.Settle();
    }
    if (walk.Expect("AdminLoginPage")) {
        walk.Shot("AdminLoginPage");
        walk.Type("Password", "Falsch123x");
        walk.Shot("AdminLoginPage-Fehler");
        walk.Type("Password", "Falsch123x");
        walk.Type("Password", "Falsch123x");
        walk.Shot("AdminLoginPage-Warten");
    }
}

} // namespace

TourResult RunTour(const std::filesystem::path& outDir, std::optional<LanguageId> uiLanguage)
{
    TourResult result;
    // The walk's own answers; a debugger on the program is no tampering here.
    IntegrityCheck::SetProbe([] { return std::optional<std::string>(); });
    struct Orientation {
        const char* folder;
        int width, height;
    };
    for (const Orientation& o : {Orientation{"portrait", 1080, 1920}, Orientation{"landscape", 1920, 1080}}) {
        const auto dir = outDir / o.folder;
        WalkApp(o.width, o.height, dir, result, uiLanguage);
        WalkPermission(o.width, o.height, dir, result, uiLanguage);
        platform::DeviceFlags::ResetAll();
    }
    IntegrityCheck::SetProbe({});
    return result;
}

} // namespace kwo
