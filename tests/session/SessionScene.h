// A small scene around the session controller: the two list managers, the
// controller itself, a main page switcher with plain page templates, and a
// header and error-dialog text. Frames are stepped by hand on a fake clock,
// and the settings store is a fresh in-memory one per test.
#pragma once

#include "platform/base/Clock.h"
#include "platform/base/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "session/DeviceListManagerScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/PageNames.h"
#include "session/PasswordListManagerScript.h"
#include "store/Crypt.h"
#include "ui/PageSwitchScript.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace kwo {

// Reaches the parts of the controller that no caller of the app may touch.
struct MainScriptTestAccess {
    static void Unlock() { MainScript::msAppLockedFlag = false; }
    static float AdminLoginWaitTime(const MainScript& m) { return m.mAdminLoginWaitTime; }
};

namespace test {

inline constexpr const char* kAdminPassword = "Adm1nPasswort";
inline constexpr const char* kUserPassword = "4711";

// The stored forms of the two passwords above, made once per process (each
// costs key derivations) and put into each test's fresh store.
inline const std::map<std::string, std::string>& SeededPasswordStore()
{
    static const std::map<std::string, std::string> values = [] {
        platform::Prefs::Install(platform::PrefsStore::InMemory());
        {
            PasswordListManager manager;
            EXPECT_TRUE(manager.AddPassword(PasswordType::ADMIN, kAdminPassword));
            EXPECT_TRUE(manager.AddPassword(PasswordType::USER, kUserPassword));
        }
        Crypt::Dispose();
        std::map<std::string, std::string> out;
        const std::string key = PasswordListManager::mcPasswordListId + "PasswordList";
        out[key] = platform::Prefs::GetString(key);
        return out;
    }();
    return values;
}

class SessionScene {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    // withPasswords: both passwords are stored before the managers load.
    explicit SessionScene(bool withPasswords, bool mainEnabled = true)
    {
        mClock = std::make_shared<platform::FakeClock>();
        const auto seeded = withPasswords ? SeededPasswordStore() : std::map<std::string, std::string>{};
        platform::Clock::Set(mClock);
        platform::Time::Reset();
        platform::Prefs::Install(platform::PrefsStore::InMemory());
        for (const auto& [k, v] : seeded)
            platform::Prefs::SetString(k, v);
        Crypt::Dispose();
        MainScriptTestAccess::Unlock();
        // A debugger attached to the test run must not lock the app under test.
        IntegrityCheck::SetProbe([] { return std::optional<std::string>(); });

        mScene = std::make_unique<platform::Scene>();
        platform::Scene::Scope current(*mScene);
        platform::Scene::LoadScope load(*mScene);
        Build(mainEnabled);
    }

    ~SessionScene()
    {
        {
            platform::Scene::Scope current(*mScene);
            mScene.reset();
        }
        Crypt::Dispose();
        MainScriptTestAccess::Unlock();
        IntegrityCheck::SetProbe({});
        platform::Prefs::Install(nullptr);
        platform::Clock::Set(nullptr);
    }

    // One frame of dt seconds on the fake clock.
    void Step(int frames = 1, float dt = 1.0f / 60.0f)
    {
        platform::Scene::Scope current(*mScene);
        for (int i = 0; i < frames; ++i) {
            mClock->Advance(dt);
            platform::Time::BeginFrame(dt);
            mScene->RunFixedUpdate();
            mScene->RunUpdate();
            mScene->RunLateUpdate();
        }
    }
    // Enough frames for every queued switch to finish its slide.
    void Settle()
    {
        for (int i = 0; i < 600 && !(Switcher()->IsSwitched()); ++i)
            Step();
        Step(2);
    }
    void Pause(bool paused)
    {
        platform::Scene::Scope current(*mScene);
        mScene->SendApplicationPause(paused);
    }

    MainScript& Main() const { return *MainScript::Instance(); }
    PageSwitchScript* Switcher() const { return PageSwitchScript::MainSwitcher(); }
    ObjRef Current() const { return Switcher()->CurrentPage(); }
    std::string CurrentName() const { return Current() ? Current()->Name() : std::string("<none>"); }
    std::string HistoryNames() const
    {
        std::string out;
        for (const auto& p : Switcher()->HistoryList())
            out += (out.empty() ? "" : " ") + (p ? p->Name() : std::string("<none>"));
        return out;
    }

    platform::FakeClock& Clock() { return *mClock; }
    platform::Scene& GetScene() { return *mScene; }

    ObjRef mApp, mAdminLogin, mUserLogin, mChangeAdmin, mChangeUser, mDeviceList, mSettings;

private:
    void Build(bool mainEnabled)
    {
        mApp = platform::GameObject::Create("App");
        mApp->AddComponent<PasswordListManagerScript>();
        mApp->AddComponent<DeviceListManagerScript>();

        auto pagesRoot = platform::GameObject::Create("Pages");
        auto templates = platform::GameObject::Create("Templates", pagesRoot);
        auto page = [&](std::string_view name) {
            auto p = platform::GameObject::Create(std::string(name), templates);
            p->SetActive(false);
            return p;
        };
        mAdminLogin = page(page_names::AdminLoginPage);
        mUserLogin = page(page_names::UserLoginPage);
        mChangeAdmin = page(page_names::ChangeAdminPasswordPage);
        mChangeUser = page(page_names::ChangeUserPasswordPage);
        mDeviceList = page(page_names::DeviceInfoListPage);
        mSettings = page(page_names::SettingsPage);

        auto* pss = pagesRoot->AddComponent<PageSwitchScript>();
        pss->MainSwitcherFlag = true;
        pss->PageCloneParentObj = pagesRoot;
        pss->HiddenPagePosition = {1200.f, 0.f, 0.f};

        auto header = platform::GameObject::Create("Header");
        auto* headerText = header->AddComponent<platform::Text>();
        auto dialog = platform::GameObject::Create("ErrorDialog");
        auto* dialogText = dialog->AddComponent<platform::Text>();

        auto* main = mApp->AddComponent<MainScript>();
        main->WireScene(templates, headerText, dialog, dialogText);
        main->SetEnabled(mainEnabled);
    }

    std::shared_ptr<platform::FakeClock> mClock;
    std::unique_ptr<platform::Scene> mScene;
};

} // namespace test
} // namespace kwo
