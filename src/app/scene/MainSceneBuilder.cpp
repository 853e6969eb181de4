#include "app/scene/MainSceneBuilder.h"

#include "app/scene/AppLanguage.h"
#include "app/scene/AppTheme.h"
#include "app/scene/BTSendDevicePageBuilder.h"
#include "app/scene/ChangePasswordPageBuilder.h"
#include "app/scene/CodeInfoPageBuilder.h"
#include "app/scene/DeviceInfoListPageBuilder.h"
#include "app/scene/EditDevicePagesBuilder.h"
#include "app/scene/HeaderBarScript.h"
#include "app/scene/LoginPageBuilders.h"
#include "app/scene/PageAreaScript.h"
#include "app/scene/PreviewCameraScript.h"
#include "app/scene/QRCodeReceiveDataPageBuilder.h"
#include "app/scene/QRCodeSendDataPageBuilder.h"
#include "app/scene/ScannerPagesBuilder.h"
#include "app/scene/SendDeviceListPageBuilder.h"
#include "app/scene/SettingsPageBuilder.h"
#include "app/scene/SimplifiedLoginPageBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "session/PasswordListManagerScript.h"
#include "session/StartScript.h"
#include "session/TimeWatchdogScript.h"
#include "ui/PageSwitchScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

namespace w = widgets;
namespace t = theme;
using ObjRef = MainScene::ObjRef;

std::vector<ObjRef> MainScene::Pages() const
{
    return {AdminLoginPage, UserLoginPage, ChangeAdminPasswordPage, ChangeUserPasswordPage,
        DeviceInfoListPage, CodeInfoPage, SettingsPage, SimplifiedLoginPage, SendDeviceListPage,
        QRCodeSendDataPage, QRCodeReceiveDataPage, EditDeviceListPage, EditDevicePage, QRCodeScannerPage,
        NewDevicePage, BTSendDevicePage};
}

namespace {

// The app object first: its components wake before the pages exist, so
// the singletons are registered when the first page asks for them.
void BuildApp(MainScene& scene)
{
    scene.App = platform::GameObject::Create("App");
    scene.App->AddComponent<PasswordListManagerScript>();
    scene.App->AddComponent<DeviceListManagerScript>();
    scene.Main = scene.App->AddComponent<MainScript>();
    scene.App->AddComponent<TimeWatchdogScript>();
    scene.Start = scene.App->AddComponent<StartScript>();
    scene.Start->MainScriptObj = scene.Main;
}

void BuildPageArea(MainScene& scene)
{
    // The pages fill the canvas and keep the header's strip free themselves;
    // the header is drawn over them.
    scene.PageArea = w::CreateUiObject("PageArea", scene.Canvas);
    w::Stretch(w::RectOf(scene.PageArea));
    auto* pss = scene.PageArea->AddComponent<PageSwitchScript>();
    pss->MainSwitcherFlag = true;
    pss->VisiblePagePosition = app_theme::kVisiblePagePosition;
    pss->HiddenPagePosition = {app_theme::kInitialHiddenPageX, 0.f, 0.f};
    pss->PageCloneParentObj = scene.PageArea;
    scene.Switcher = pss;
    scene.PageArea->AddComponent<PageAreaScript>()->Switcher = scene.Switcher;
}

void BuildPages(MainScene& scene)
{
    const ObjRef parent = scene.PageArea;
    scene.AdminLoginPage = BuildAdminLoginPage(parent);
    scene.UserLoginPage = BuildUserLoginPage(parent);
    scene.ChangeAdminPasswordPage = BuildChangePasswordPage(parent, PasswordType::ADMIN);
    scene.ChangeUserPasswordPage = BuildChangePasswordPage(parent, PasswordType::USER);
    scene.CodeInfoPage = BuildCodeInfoPage(parent);
    scene.DeviceInfoListPage = BuildDeviceInfoListPage(parent, scene.CodeInfoPage);
    scene.SimplifiedLoginPage = BuildSimplifiedLoginPage(parent);
    scene.QRCodeSendDataPage = BuildQRCodeSendDataPage(parent);
    scene.SendDeviceListPage = BuildSendDeviceListPage(parent, scene.QRCodeSendDataPage);
    scene.QRCodeReceiveDataPage = BuildQRCodeReceiveDataPage(parent);
    scene.EditDevicePage = BuildEditDevicePage(parent);
    scene.NewDevicePage = BuildNewDevicePage(parent);
    scene.QRCodeScannerPage = BuildQRCodeScannerPage(parent, scene.NewDevicePage);
    scene.EditDeviceListPage = BuildEditDeviceListPage(parent, scene.EditDevicePage, scene.QRCodeScannerPage);
    scene.BTSendDevicePage = BuildBTSendDevicePage(parent);

    // The hub links only the pages that exist; the device editing and
    // transfer pages join it when they are built.
    SettingsPageLinks links;
    links.EditDeviceListPage = scene.EditDeviceListPage;
    links.UserPasswordPage = scene.ChangeUserPasswordPage;
    links.AdminPasswordPage = scene.ChangeAdminPasswordPage;
    links.SimplifiedLoginPage = scene.SimplifiedLoginPage;
    links.SendDeviceListPage = scene.SendDeviceListPage;
    links.ReceiveDeviceListPage = scene.QRCodeReceiveDataPage;
    links.BTSendDevicePage = scene.BTSendDevicePage;
    scene.SettingsPage = BuildSettingsPage(parent, links);
}

void BuildHeader(MainScene& scene)
{
    scene.Header = w::CreateHeaderBar(scene.Canvas, "", true);
    auto* header = scene.Header->AddComponent<HeaderBarScript>();
    if (auto title = scene.Header->Find("Title")) {
        header->Title = title->GetComponent<platform::Text>();
        // No arrow until a page with a way back shows.
        w::Stretch(w::RectOf(title), t::kMargin, 0.f, t::kMargin, 0.f);
    }
    if (auto back = scene.Header->Find("BackButton")) {
        header->BackArrow = back->GetComponent<platform::Button>();
        back->SetActive(false);
    }
}

// Blocks touches on the pages while the switcher slides them.
void BuildTouchBlocker(MainScene& scene)
{
    platform::Image* blocker = w::CreateImage(scene.Canvas, "TouchBlocker", platform::Color::Clear());
    ObjRef go(&blocker->GetGameObject());
    w::Stretch(w::RectOf(go));
    go->SetActive(false);
    scene.Switcher->TouchBlocker = go;
}

// The dialog has no button of its own: the start-up loop and the lock
// decide when it goes, and a locked app must not be dismissed to an empty
// screen.
void BuildErrorDialog(MainScene& scene)
{
    scene.ErrorDialog
        = w::CreateModalDialog(scene.Canvas, "ErrorDialog", app_theme::kErrorDialogTitle, "", "OK");
    if (auto ok = scene.ErrorDialog->Find("Dialog/OkButton"))
        ok->SetActive(false);
    app_language::AddTranslation(scene.ErrorDialog);
    // Without the button the card only needs room for the title and a
    // message of a few lines.
    if (auto card = scene.ErrorDialog->Find("Dialog")) {
        auto& rect = w::RectOf(card);
        rect.SetSizeDelta({rect.SizeDelta().x, app_theme::kErrorDialogHeight});
    }
}

// The camera previews (a scanner's picture) are sized from the main
// camera's view; it looks at nothing, since the pages draw their sprites.
void BuildMainCamera(MainScene& scene)
{
    scene.MainCamera = platform::GameObject::Create("MainCamera");
    scene.MainCamera->GetTransform().SetPosition({0.f, 0.f, -100.f});
    auto* camera = scene.MainCamera->AddComponent<platform::Camera>();
    camera->SetMain(true);
    camera->SetCullingMask(0);
    camera->SetClearFlags(platform::CameraClearFlags::Nothing);
    auto* fit = scene.MainCamera->AddComponent<PreviewCameraScript>();
    fit->ViewCamera = camera;
    fit->CanvasRect = scene.Canvas->GetComponent<platform::RectTransform>();
}

void WireController(MainScene& scene)
{
    const ObjRef title = scene.Header->Find("Title");
    const ObjRef message = scene.ErrorDialog->Find("Dialog/Message");
    scene.Main->WireScene(scene.PageArea, title ? title->GetComponent<platform::Text>() : nullptr,
        scene.ErrorDialog, message ? message->GetComponent<platform::Text>() : nullptr);
}

} // namespace

MainScene BuildMainScene()
{
    MainScene scene;
    // First, so the language is defined and its table loaded before any
    // page copy asks for a text.
    app_language::CreateLocalization();
    BuildApp(scene);
    scene.Canvas = w::CreateCanvas(main_scene::kCanvas);
    BuildMainCamera(scene);
    {
        platform::Image* background = w::CreateImage(scene.Canvas, "Background", t::kBackground);
        w::Stretch(*background->Rect());
        background->SetRaycastTarget(false);
    }
    BuildPageArea(scene);
    BuildPages(scene);
    BuildHeader(scene);
    BuildTouchBlocker(scene);
    BuildErrorDialog(scene);
    WireController(scene);
    return scene;
}

} // namespace kwo
