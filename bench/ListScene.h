// The real main scene under the headless harness with a device list of a
// given length, logged in the way a user does (administrator password,
// then user password), drawn off-screen every frame. The benchmarks of the
// list page and of whole frames stand on it.
//
//   ListScene s(1000);            // 540 x 960, shows the device list
//   s.Step();                     // one whole frame: update, layout, drawing
#pragma once

#include "SeededApp.h"

#include "app/scene/MainSceneBuilder.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiRuntime.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/IntegrityCheck.h"
#include "session/MainScript.h"
#include "session/TimeWatchdogScript.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"
#include "ui/PageSwitchScript.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwo::bench {

class ListScene {
public:
    explicit ListScene(int devices, int width = 540, int height = 960)
        : mHarness({.screenWidth = width, .screenHeight = height})
    {
        mStore = OpenSeededStore(mHarness, [devices] { return SampleDevices(devices); });
        platform::HarnessUi& ui = platform::AttachUi(mHarness);
        ui.Runtime().SetRenderer(ui.Renderer());
        mHarness.Boot([this](platform::Scene&) { mScene = BuildMainScene(); });
        Settle();
        LogIn(kAdminPassword, "UserLoginPage");
        LogIn(kUserPassword, "DeviceInfoListPage");
    }

    ~ListScene()
    {
        // A destructor body runs before the members go, so the harness and mStore still exist
        // here.
        Crypt::Dispose();
        IntegrityCheck::SetProbe({});
    }
    ListScene(const ListScene&) = delete;
    ListScene& operator=(const ListScene&) = delete;

    platform::Harness& H() { return mHarness; }
    MainScene& Scene() { return mScene; }
    platform::Renderer2D& Renderer() { return *platform::AttachUi(mHarness).Renderer(); }
    void Step(int frames = 1) { mHarness.Step(frames); }

    // Looks the page up through the switcher on each call, since the live script sits on the
    // switcher's clone and not on the page object in mScene.
    DeviceInfoListPageScript& List()
    {
        auto clone = mScene.Switcher->GetPageClone(mScene.DeviceInfoListPage);
        auto* list = clone ? clone->GetComponent<DeviceInfoListPageScript>() : nullptr;
        if (!list)
            throw std::runtime_error("no device list page");
        return *list;
    }
    platform::ScrollRect& Scroll() { return *List().ScrollViewObj; }

    // The page becomes active again (as after the code screen) and its rows
    // are rebuilt in the following frame.
    void Rebuild()
    {
        List().OnPageActive(*mScene.Switcher);
        Step();
    }

private:
    static std::vector<std::shared_ptr<Device>> SampleDevices(int devices)
    {
        std::vector<std::shared_ptr<Device>> all;
        all.reserve(static_cast<size_t>(devices));
        for (int i = 0; i < devices; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "ID%06d", i);
            all.push_back(std::make_shared<Device>("Spielgerät " + std::to_string(i), std::to_string(i + 1),
                id, "00112233445566778899AABBCCDDEEFF"));
        }
        return all;
    }

    void Settle() { SettleSwitcher(mHarness, mScene); }

    void LogIn(const char* password, const std::string& next)
    {
        auto page = mScene.Switcher->CurrentPageClone();
        auto box = page ? page->FindDescendant("Password") : platform::Ref<platform::GameObject>();
        auto* field = box ? box->GetComponentInChildren<platform::InputField>(true) : nullptr;
        if (!field || !platform::Type(mHarness, field->GetGameObject().Path(), password))
            throw std::runtime_error("no password field on the login page");
        platform::PressEnter(mHarness);
        // Settle's loop ends at once while the switcher still reports the previous switch as done,
        // so these frames let the new one begin.
        mHarness.Step(4);
        Settle();
        auto now = mScene.Switcher->CurrentPage();
        if (!now || now->Name() != next)
            throw std::runtime_error("the login did not lead to " + next);
    }

    // Declared first and so destroyed last, after mScene and mStore have let go of what they hold.
    platform::Harness mHarness;
    std::shared_ptr<platform::PrefsStore> mStore;
    MainScene mScene;
};

} // namespace kwo::bench
