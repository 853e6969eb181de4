// Builds the app's main scene in code: the canvas with the shared header
// bar, the page area with the main page switcher and every page template
// (inactive, copied by the switcher on first use), the touch blocker, the
// modal error dialog, and the app object that carries the singletons (the
// session controller, the two list managers, the clock watchdog) and the
// start-up component.
//
//   Harness h;
//   h.Boot([](platform::Scene&) { BuildMainScene(); });
//
// Call it inside a Scene::LoadScope (Harness::Boot and the program do), so
// every field is wired before the components wake.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "session/Forward.h"
#include "ui/Forward.h"

#include <string>
#include <vector>

namespace kwo {

struct MainScene {
    using ObjRef = platform::Ref<platform::GameObject>;

    ObjRef App;
    ObjRef Canvas;
    ObjRef Header;
    ObjRef PageArea;
    ObjRef Templates;
    ObjRef ErrorDialog;
    platform::Ref<MainScript> Main;
    platform::Ref<PageSwitchScript> Switcher;
    platform::Ref<StartScript> Start;

    // The page templates by their names ("AdminLoginPage", ...).
    ObjRef AdminLoginPage;
    ObjRef UserLoginPage;
    ObjRef ChangeAdminPasswordPage;
    ObjRef ChangeUserPasswordPage;
    ObjRef DeviceInfoListPage;
    ObjRef CodeInfoPage;
    ObjRef SettingsPage;
    ObjRef SimplifiedLoginPage;
    ObjRef SendDeviceListPage;
    ObjRef QRCodeSendDataPage;
    ObjRef QRCodeReceiveDataPage;
    ObjRef EditDeviceListPage;
    ObjRef EditDevicePage;
    ObjRef QRCodeScannerPage;
    ObjRef NewDevicePage;
    // Draws nothing; the camera previews are sized from its view.
    ObjRef MainCamera;
    ObjRef BTSendDevicePage;

    std::vector<ObjRef> Pages() const;
};

MainScene BuildMainScene();

// The names under which tests and the tour find the pieces.
namespace main_scene {
inline const std::string kCanvas = "Canvas";
inline const std::string kHeaderTitle = "Canvas/Header/Title";
inline const std::string kHeaderBack = "Canvas/Header/BackButton";
inline const std::string kPageArea = "Canvas/PageArea";
inline const std::string kErrorDialog = "Canvas/ErrorDialog";
inline const std::string kErrorDialogMessage = "Canvas/ErrorDialog/Dialog/Message";
} // namespace main_scene

} // namespace kwo
