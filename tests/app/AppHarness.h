// The real main scene under the test harness: a fake clock, a temporary
// data folder with the real settings-store file, the page switcher's real
// slides, and helpers that act on the current page the way a user would
// (typing into a field and finishing the edit, pressing a button).
//
// Two AppHarnesses are two phones in one process: each has its own data
// folder, store, screen and cipher. Each step makes its phone current, so
// test code after `phone.Step()` reads that phone's state; MakeCurrent()
// reads a phone without stepping it.
#pragma once

#include "app/scene/MainSceneBuilder.h"
#include "platform/base/Log.h"
#include "platform/device/Screen.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRuntime.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/TimeWatchdogScript.h"
#include "store/Crypt.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"
#include "store/SimplifiedLogin.h"
#include "ui/PageSwitchScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::test {

inline constexpr const char* kAdminPassword = "Werk5tatt2026";
inline constexpr const char* kUserPassword = "2580";

// The code of the minute as the service tool prints it (KWOPIN_TOOL_PATH).
inline std::string ToolCode(const std::string& id, const std::string& hexKey, int64_t utcTicks)
{
    const platform::UtcDateTime t = platform::ToUtcDateTime(utcTicks);
    char utc[32];
    std::snprintf(utc, sizeof utc, "%04d-%02d-%02dT%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute);
    const std::string command
        = std::string(KWOPIN_TOOL_PATH) + " code --id " + id + " --key " + hexKey + " --utc " + utc;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "<tool did not run>";
    std::array<char, 64> buffer{};
    std::string out;
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class AppHarness {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    explicit AppHarness(platform::Harness::Options options = {})
        : mHarness(options)
    {
        auto current = mHarness.MakeCurrent();
        // A debugger attached to the test run must not lock the app under test.
        IntegrityCheck::SetProbe([] { return std::optional<std::string>(); });
        mStore = platform::PrefsStore::Open(mHarness.DataFolder());
        EXPECT_TRUE(mStore) << "settings store in " << mHarness.DataFolder();
        platform::Prefs::Install(mStore);
        mHarness.App().SetPersistentDataPath(mHarness.DataFolder());
        mUi = &platform::AttachUi(mHarness);
    }

    struct SeedDevice {
        std::string name, placeNr, id, key;
    };
    // Stores both passwords (and devices under the master key they unlock)
    // as earlier runs would have, before the app starts.
    void Seed(const std::vector<SeedDevice>& devices = {}, std::string_view admin = kAdminPassword,
        std::string_view user = kUserPassword)
    {
        auto current = mHarness.MakeCurrent();
        {
            PasswordListManager manager;
            ASSERT_TRUE(manager.AddPassword(PasswordType::ADMIN, admin));
            ASSERT_TRUE(manager.AddPassword(PasswordType::USER, user));
            DeviceListManager list;
            for (const auto& d : devices)
                list.AddDevice(std::make_shared<Device>(d.name, d.placeNr, d.id, d.key));
        }
        Crypt::Dispose();
        // The last run was half a minute ago, or the clock watchdog wipes.
        platform::Prefs::SetString(TimeWatchdogScript::mcTimeWatchdogKey,
            std::to_string(mHarness.Clock().UtcNowTicks() - 30 * platform::kTicksPerSecond));
        ASSERT_TRUE(platform::Prefs::Save());
    }

    void Boot()
    {
        mHarness.Boot([this](platform::Scene&) { mScene = BuildMainScene(); });
        Settle();
    }

    platform::Harness& H() { return mHarness; }
    // This phone current for the scope's lifetime (see Harness::MakeCurrent).
    [[nodiscard]] platform::Scene::Scope MakeCurrent() { return mHarness.MakeCurrent(); }
    MainScene& Scene() { return mScene; }
    MainScript& Main() { return *mScene.Main; }
    PageSwitchScript& Switcher() { return *mScene.Switcher; }

    void Step(int frames = 1) { mHarness.Step(frames); }
    // Frames until every queued page switch has slid in (and two more).
    void Settle()
    {
        for (int i = 0; i < 600 && !Switcher().IsSwitched(); ++i)
            mHarness.Step();
        mHarness.Step(2);
    }
    // Frames until pred holds; false when it never does within maxFrames.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred())
                return true;
            mHarness.Step();
        }
        return pred();
    }

    std::string CurrentPage()
    {
        auto page = Switcher().CurrentPage();
        return page ? page->Name() : std::string("<none>");
    }
    ObjRef CurrentClone() { return Switcher().CurrentPageClone(); }
    std::string Header() { return Main().PageHeaderText(); }

    // A descendant of the current page by object name (inactive ones too).
    ObjRef Find(std::string_view name)
    {
        const ObjRef page = CurrentClone();
        return page ? page->FindDescendant(name) : ObjRef();
    }
    template <class T> T* Get(std::string_view name)
    {
        auto go = Find(name);
        return go ? go->GetComponentInChildren<T>(true) : nullptr;
    }

    // Types into the field the way a user does: a tap on it, the
    // characters, Enter.
    void Type(std::string_view fieldName, std::string_view text, bool finish = true)
    {
        auto* field = Get<platform::InputField>(fieldName);
        ASSERT_NE(field, nullptr) << fieldName << " on " << CurrentPage();
        field->SetText("");
        ASSERT_TRUE(platform::Type(mHarness, field->GetGameObject().Path(), text))
            << fieldName << " on " << CurrentPage();
        if (finish)
            mHarness.PressEnter();
    }
    // A tap on the button; fails when something covers it.
    void Press(std::string_view buttonName)
    {
        auto* button = Get<platform::Button>(buttonName);
        ASSERT_NE(button, nullptr) << buttonName << " on " << CurrentPage();
        ASSERT_TRUE(button->IsInteractable()) << buttonName << " on " << CurrentPage();
        // Scrolled out of sight (the settings hub on a turned phone), it is
        // scrolled to first, as a user would.
        if (auto* scroll = button->GetGameObject().GetComponentInParent<platform::ScrollRect>()) {
            scroll->ScrollIntoView(*button->GetGameObject().GetComponent<platform::RectTransform>());
            Step(2);
        }
        ASSERT_TRUE(platform::Click(mHarness, button->GetGameObject().Path()))
            << buttonName << " on " << CurrentPage();
        Step();
    }
    std::string TextOf(std::string_view name)
    {
        auto* text = Get<platform::Text>(name);
        return text ? text->GetText() : std::string("<no text ") + std::string(name) + ">";
    }
    // The device names of the rows on the device list page shown now,
    // sorted; one "<no device list>" on any other page.
    std::vector<std::string> RowNames()
    {
        auto* list = CurrentClone() ? CurrentClone()->GetComponent<DeviceInfoListPageScript>() : nullptr;
        if (!list)
            return {"<no device list>"};
        std::vector<std::string> names;
        for (const auto& row : list->Rows())
            names.push_back(row->DeviceName->GetText());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool IsShown(std::string_view name)
    {
        auto go = Find(name);
        return go && go->ActiveInHierarchy();
    }

    // Sets a password on the change-password page shown now and waits until
    // the page has gone back.
    void SetPasswordOnPage(std::string_view password)
    {
        const std::string page = CurrentPage();
        // Enter in the repetition would apply already; this is the way by the button.
        Type("NewPassword", password, false);
        Type("RepeatPassword", password, false);
        Step(2);
        Press("ApplyButton");
        ASSERT_TRUE(StepUntil([&] { return CurrentPage() != page; }, 120)) << "apply on " << page;
        Settle();
    }
    // Types a login password and waits for the page to answer.
    void LogInOnPage(std::string_view password)
    {
        const std::string page = CurrentPage();
        Type("Password", password);
        Step(4);
        Settle();
    }

    // Administrator and user login from the administrator login page.
    void LogInFully(std::string_view admin = kAdminPassword, std::string_view user = kUserPassword)
    {
        ASSERT_EQ(CurrentPage(), "AdminLoginPage");
        LogInOnPage(admin);
        ASSERT_EQ(CurrentPage(), "UserLoginPage");
        LogInOnPage(user);
        ASSERT_EQ(CurrentPage(), "DeviceInfoListPage");
    }
    // From the device list through the administrator password panel.
    void OpenSettings(std::string_view adminPassword = kAdminPassword)
    {
        ASSERT_EQ(CurrentPage(), "DeviceInfoListPage");
        Press("SettingsButton");
        ASSERT_TRUE(IsShown("AdminPasswordPanel"));
        Type("Password", adminPassword);
        // The panel waits 0.3 s of real time before it checks.
        mHarness.StepSeconds(0.5);
        Settle();
        ASSERT_EQ(CurrentPage(), "SettingsPage");
    }

    // On the simplified-login page: switches it on with the administrator
    // password and waits for the way back to the settings page.
    void ApplySimplifiedLogin(std::string_view adminPassword)
    {
        Get<platform::Toggle>("SimplifiedLoginButton")->SetIsOn(true);
        Step(2);
        Type("Password", adminPassword);
        Press("ApplyButton");
        ASSERT_TRUE(StepUntil([&] { return CurrentPage() == "SettingsPage"; }, 60));
        Settle();
        ASSERT_TRUE(SimplifiedLogin::IsPassword());
    }

    // Draws every frame off screen from now on (frames are only laid out
    // otherwise).
    platform::Renderer2D& AttachRenderer()
    {
        platform::Renderer2D* renderer = mUi->Renderer();
        mUi->Runtime().SetRenderer(renderer);
        return *renderer;
    }

private:
    platform::Harness mHarness;
    std::shared_ptr<platform::PrefsStore> mStore;
    platform::HarnessUi* mUi = nullptr;
    MainScene mScene;
};

} // namespace kwo::test
