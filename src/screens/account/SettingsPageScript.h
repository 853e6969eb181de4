// The settings hub ("Einstellungen"), reached from the device list through
// the administrator password panel. It opens the administrative pages and
// its back button ends the settings login. While it (or a page opened from
// it) is shown the screen does not go to sleep: transfers and set-up take
// longer than the phone's timeout.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "ui/Forward.h"

#include <string>
#include <vector>

namespace kwo {

class SettingsPageScript : public platform::Behaviour<SettingsPageScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;
    using ButtonRef = platform::Ref<platform::Button>;

    // ---- set in the scene: the pages it opens (none = page not built) ----
    ObjRef EditDeviceListPage;
    ObjRef SendDeviceListPage;
    ObjRef ReceiveDeviceListPage;
    ObjRef BTSendDevicePage;
    ObjRef UserPasswordPage;
    ObjRef AdminPasswordPage;
    ObjRef SimplifiedLoginPage;
    // ---- set in the scene: the buttons bound to the handlers ----
    ButtonRef EditDevicesButton;
    ButtonRef SendDevicesButton;
    ButtonRef ReceiveDevicesButton;
    ButtonRef InitPINDisplayButton;
    ButtonRef UserPasswordButton;
    ButtonRef AdminPasswordButton;
    ButtonRef SimplifiedLoginButton;
    ButtonRef BackButton;
    // A short confirmation of what a page opened from here did: the text,
    // and the card it shows on.
    platform::Ref<platform::Text> Notice;
    ObjRef NoticeBox;

    // How long the confirmation stays, in seconds of real time.
    static constexpr float mcNoticeDuration = 8.f;

    inline static const std::string mcPageHeader = "Einstellungen";

    SettingsPageScript() = default;

    static void RegisterMessages(platform::MessageTable<SettingsPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    // Shown the next time this page becomes active (the way back from the
    // page that asks), until mcNoticeDuration has passed or the page
    // becomes active again.
    void AnnounceOnReturn(std::string text);
    void OnEditDevicesButton();
    void OnSendDevicesButton();
    void OnReceiveDevicesButton();
    void OnInitPINDisplayButton();
    void OnUserPasswordButton();
    void OnAdminPasswordButton();
    void OnSimplifiedLoginButton();
    void OnBackButton();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(SettingsPageScript, platform::Component, EditDeviceListPage, SendDeviceListPage,
        ReceiveDeviceListPage, BTSendDevicePage, UserPasswordPage, AdminPasswordPage, SimplifiedLoginPage,
        EditDevicesButton, SendDevicesButton, ReceiveDevicesButton, InitPINDisplayButton, UserPasswordButton,
        AdminPasswordButton, SimplifiedLoginButton, BackButton, Notice, NoticeBox)

private:
    void Bind(const ButtonRef& button, void (SettingsPageScript::*handler)());

    std::vector<platform::Connection> mConnections;
    std::string mAnnouncement;
    double mNoticeHideTime = 0.0;
};

} // namespace kwo
