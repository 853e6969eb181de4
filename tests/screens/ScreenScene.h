// The scene the screen tests run on: a headless harness (fake clock,
// temporary data folder with a real settings file), the session
// controller with the two list managers, a main page switcher, the shared
// header text and every page template built by the app's page builders.
// Key derivations are slow, so the stored passwords (and stored simplified
// logins) are made once per process and copied into each test's store.
#pragma once

#include "app/scene/BTSendDevicePageBuilder.h"
#include "app/scene/ChangePasswordPageBuilder.h"
#include "app/scene/CodeInfoPageBuilder.h"
#include "app/scene/DeviceInfoListPageBuilder.h"
#include "app/scene/EditDevicePagesBuilder.h"
#include "app/scene/LoginPageBuilders.h"
#include "app/scene/QRCodeReceiveDataPageBuilder.h"
#include "app/scene/QRCodeSendDataPageBuilder.h"
#include "app/scene/SendDeviceListPageBuilder.h"
#include "app/scene/SettingsPageBuilder.h"
#include "app/scene/SimplifiedLoginPageBuilder.h"
#include "platform/base/RgbaImage.h"
#include "platform/base/Time.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/device/Screen.h"
#include "platform/harness/Harness.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRuntime.h"
#include "session/DeviceListManagerScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/PasswordListManagerScript.h"
#include "store/Crypt.h"
#include "store/PasswordListManager.h"
#include "store/SimplifiedLogin.h"
#include "ui/PageSwitchScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kwo::screens_test {

using platform::GameObject;
using platform::Ref;

inline constexpr const char* kAdminPassword = "Adm1nPasswort";
inline constexpr const char* kUserPassword = "4711";
// A well-formed device key (32 hex digits) for devices the tests add.
inline constexpr const char* kDeviceKey = "00112233445566778899AABBCCDDEEFF";

// The stored forms of settings made by `make` on an empty in-memory store.
template <class F> std::map<std::string, std::string> CaptureStore(F&& make)
{
    platform::Prefs::Install(platform::PrefsStore::InMemory());
    make();
    Crypt::Dispose();
    std::map<std::string, std::string> out;
    for (const std::string& key :
        {PasswordListManager::mcPasswordListId + "PasswordList", SimplifiedLogin::SimplifiedLoginKey})
        if (platform::Prefs::HasKey(key))
            out[key] = platform::Prefs::GetString(key);
    platform::Prefs::Install(nullptr);
    return out;
}

inline const std::map<std::string, std::string>& StoredPasswords()
{
    static const auto values = CaptureStore([] {
        PasswordListManager manager;
        EXPECT_TRUE(manager.AddPassword(PasswordType::ADMIN, kAdminPassword));
        EXPECT_TRUE(manager.AddPassword(PasswordType::USER, kUserPassword));
    });
    return values;
}

inline const std::string& StoredSimplifiedLogin(const std::string& password)
{
    static std::map<std::string, std::string> cache;
    auto it = cache.find(password);
    if (it == cache.end()) {
        const auto values = CaptureStore([&] { EXPECT_TRUE(SimplifiedLogin::SetPassword(password)); });
        it = cache.emplace(password, values.at(SimplifiedLogin::SimplifiedLoginKey)).first;
    }
    return it->second;
}

struct SceneOptions {
    bool passwords = true;
    // The administrator password kept for the simplified login, if any.
    std::optional<std::string> simplifiedPassword;
    // Runs before the scene is built, with the settings store installed.
    std::function<void()> beforeBoot;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class ScreenScene {
public:
    explicit ScreenScene(SceneOptions options = {})
        : mHarness(HarnessOptions(options))
    {
        const auto passwords = options.passwords ? StoredPasswords() : std::map<std::string, std::string>{};
        const std::string simplified
            = options.simplifiedPassword ? StoredSimplifiedLogin(*options.simplifiedPassword) : std::string();
        Crypt::Dispose();
        IntegrityCheck::SetProbe([] { return std::optional<std::string>(); });
        mStore = platform::PrefsStore::Open(mHarness.DataFolder());
        platform::Prefs::Install(mStore);
        for (const auto& [key, value] : passwords)
            platform::Prefs::SetString(key, value);
        if (!simplified.empty())
            platform::Prefs::SetString(SimplifiedLogin::SimplifiedLoginKey, simplified);
        if (options.beforeBoot)
            options.beforeBoot();
        (void)platform::Prefs::Save();

        // Layout every frame; drawing only for a screenshot, so that long
        // waits on the fake clock stay fast.
        mUi = std::make_unique<platform::UiRuntime>(mHarness.App(), [] {
            return std::pair{platform::Screen::Width(), platform::Screen::Height()};
        });
        mHarness.Boot([this](platform::Scene&) { Build(); });
    }

    ~ScreenScene()
    {
        mUi.reset();
        Crypt::Dispose();
        IntegrityCheck::SetProbe({});
    }

    static platform::Harness::Options HarnessOptions(const SceneOptions& options)
    {
        platform::Harness::Options o;
        o.screenWidth = options.screenWidth;
        o.screenHeight = options.screenHeight;
        return o;
    }

    platform::Harness& H() { return mHarness; }
    MainScript& Main() const { return *MainScript::Instance(); }
    PageSwitchScript& Switcher() const { return *PageSwitchScript::MainSwitcher(); }

    void Step(int frames = 1) { mHarness.Step(frames); }
    // Frames until every queued switch has finished its slide, and two more.
    void Settle()
    {
        for (int i = 0; i < 600 && !Switcher().IsSwitched(); ++i)
            mHarness.Step();
        mHarness.Step(2);
    }

    Ref<GameObject> Current() const { return Switcher().CurrentPage(); }
    std::string CurrentName() const { return Current() ? Current()->Name() : std::string("<none>"); }
    std::string Header() const { return Main().PageHeaderText(); }

    // The component T of the clone of page template `page` (null before the
    // switcher made it).
    template <class T> T* PageScript(const Ref<GameObject>& page) const
    {
        const Ref<GameObject> clone = Switcher().GetPageClone(page);
        return clone ? clone->GetComponentInChildren<T>(true) : nullptr;
    }

    // Opens a page directly, as a switch from the current page would.
    void Open(const Ref<GameObject>& page)
    {
        Switcher().Switch(page);
        Settle();
    }

    // Taps the middle of an object's rectangle, as a finger would.
    void TapOn(const GameObject& target)
    {
        const auto corners = target.GetComponent<platform::RectTransform>()->GetWorldCorners();
        const float scale = mCanvas->GetComponent<platform::Canvas>()->ScaleFactor();
        mHarness.Tap(
            {(corners[0].x + corners[2].x) * 0.5f * scale, (corners[0].y + corners[2].y) * 0.5f * scale});
    }

    bool Screenshot(const std::string& name)
    {
        const char* dir = std::getenv("KWO_SCREENSHOT_DIR");
        if (!dir)
            return true;
        const std::filesystem::path file = std::filesystem::path(dir) / (name + ".png");
        std::filesystem::create_directories(file.parent_path());
        if (!mRenderer)
            mRenderer = platform::Renderer2D::CreateOffscreen(
                platform::Screen::Width(), platform::Screen::Height());
        if (!mRenderer)
            return false;
        mUi->SetRenderer(mRenderer.get());
        mUi->RenderNow();
        const bool ok = mRenderer->SavePng(file.string());
        mRenderer->EndFrame();
        mUi->SetRenderer(nullptr);
        return ok;
    }

    // The frame drawn now, rows from the top: what another phone's camera
    // would film.
    platform::RgbaImage ScreenPixels()
    {
        if (!mRenderer)
            mRenderer = platform::Renderer2D::CreateOffscreen(
                platform::Screen::Width(), platform::Screen::Height());
        if (!mRenderer)
            return {};
        mUi->SetRenderer(mRenderer.get());
        mUi->RenderNow();
        const auto pixels = mRenderer->ReadPixels();
        platform::RgbaImage image(mRenderer->Width(), mRenderer->Height());
        if (pixels.size() * 4 == image.mPixels.size())
            std::memcpy(image.mPixels.data(), pixels.data(), image.mPixels.size());
        mRenderer->EndFrame();
        mUi->SetRenderer(nullptr);
        return image;
    }

    Ref<GameObject> mCanvas, mPages, mTemplates;
    Ref<GameObject> mAdminLogin, mUserLogin, mChangeAdmin, mChangeUser, mDeviceList, mCodeInfo, mSettings,
        mSimplified, mSendList, mQRDisplay, mEditList, mEditDevice, mReceive, mBTSend;

private:
    void Build()
    {
        auto app = GameObject::Create("App");
        app->AddComponent<PasswordListManagerScript>();
        app->AddComponent<DeviceListManagerScript>();

        mCanvas = widgets::CreateCanvas("Canvas");
        mPages = widgets::CreateUiObject("Pages", mCanvas);
        widgets::Stretch(widgets::RectOf(mPages));
        mTemplates = widgets::CreateUiObject("Templates", mCanvas);
        widgets::Stretch(widgets::RectOf(mTemplates));
        mTemplates->SetActive(false);

        mCodeInfo = BuildCodeInfoPage(mTemplates);
        mChangeAdmin = BuildChangePasswordPage(mTemplates, PasswordType::ADMIN);
        mChangeUser = BuildChangePasswordPage(mTemplates, PasswordType::USER);
        mSimplified = BuildSimplifiedLoginPage(mTemplates);
        mQRDisplay = BuildQRCodeSendDataPage(mTemplates);
        mSendList = BuildSendDeviceListPage(mTemplates, mQRDisplay);
        mBTSend = BuildBTSendDevicePage(mTemplates);
        mEditDevice = BuildEditDevicePage(mTemplates);
        mEditList = BuildEditDeviceListPage(mTemplates, mEditDevice, {});
        SettingsPageLinks links;
        links.EditDeviceListPage = mEditList;
        links.SendDeviceListPage = mSendList;
        mReceive = BuildQRCodeReceiveDataPage(mTemplates);
        links.ReceiveDeviceListPage = mReceive;
        links.BTSendDevicePage = mBTSend;
        links.AdminPasswordPage = mChangeAdmin;
        links.UserPasswordPage = mChangeUser;
        links.SimplifiedLoginPage = mSimplified;
        mSettings = BuildSettingsPage(mTemplates, links);
        mDeviceList = BuildDeviceInfoListPage(mTemplates, mCodeInfo);
        mUserLogin = BuildUserLoginPage(mTemplates);
        mAdminLogin = BuildAdminLoginPage(mTemplates);

        // The shared header lies over the pages.
        Ref<GameObject> header = widgets::CreateHeaderBar(mCanvas, "");
        auto* headerText = header->Find("Title")->GetComponent<platform::Text>();
        Ref<GameObject> dialog = widgets::CreateModalDialog(mCanvas, "ErrorDialog", "Fehler", "", "OK");
        auto* dialogText = dialog->Find("Dialog/Message")->GetComponent<platform::Text>();

        auto* pss = mPages->AddComponent<PageSwitchScript>();
        pss->MainSwitcherFlag = true;
        pss->PageCloneParentObj = mPages;
        pss->HiddenPagePosition = {1200.f, 0.f, 0.f};

        auto* main = app->AddComponent<MainScript>();
        main->WireScene(mTemplates, headerText, dialog, dialogText);
    }

    platform::Harness mHarness;
    std::shared_ptr<platform::PrefsStore> mStore;
    std::unique_ptr<platform::Renderer2D> mRenderer;
    std::unique_ptr<platform::UiRuntime> mUi;
};

// Finishing an edit as the user does: focus, type, leave (Enter).
inline void EndEdit(platform::InputField* field, std::string_view text)
{
    ASSERT_NE(field, nullptr);
    field->ActivateInputField();
    field->SetText(text);
    field->DeactivateInputField(true);
}

// A master cipher without a password behind it, for tests that need
// readable devices but no login.
inline bool InitRandomMasterCipher()
{
    std::optional<platform::SecretBytes> key(platform::SecretBytes(32));
    platform::RandomBytes(std::span<uint8_t>(key->data(), key->size()));
    return Crypt::Init(key);
}

inline bool IsShown(const platform::Ref<platform::Text>& label)
{
    return label && label->GetGameObject().ActiveInHierarchy();
}

} // namespace kwo::screens_test
