/*
 * Opens the page behind each settings button and shows a one-time confirmation left by the page
 * the user returns from. Awake binds the buttons, and a click switches the main switcher to the
 * page set in the scene. A confirmation takes two steps: AnnounceOnReturn only stores the text,
 * and the next OnPageActive moves it to the notice, sets the hide time and wakes Update. Update
 * hides the card when the time is up and goes back to rest.
 */
#include "screens/account/SettingsPageScript.h"

#include "platform/base/Time.h"
#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "screens/account/MessageLabel.h"
#include "session/MainScript.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

#include <utility>

namespace kwo {

using platform::Ref;

namespace {

void SwitchTo(const SettingsPageScript::ObjRef& page)
{
    // A page of a later build step is not in the scene yet.
    if (!page)
        return;
    // Without a main switcher the click has no effect.
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->Switch(page);
}

} // namespace

void SettingsPageScript::RegisterMessages(platform::MessageTable<SettingsPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &SettingsPageScript::OnPageSwitchAwake);
}

void SettingsPageScript::Bind(const ButtonRef& button, void (SettingsPageScript::*handler)())
{
    // The scene may leave a button unset; its handler then stays unbound and the other buttons
    // still work.
    if (!button)
        return;
    mConnections.push_back(platform::ConnectTo(button->OnClick(), Ref<SettingsPageScript>(this), handler));
}

void SettingsPageScript::Awake()
{
    Bind(EditDevicesButton, &SettingsPageScript::OnEditDevicesButton);
    Bind(SendDevicesButton, &SettingsPageScript::OnSendDevicesButton);
    Bind(ReceiveDevicesButton, &SettingsPageScript::OnReceiveDevicesButton);
    Bind(InitPINDisplayButton, &SettingsPageScript::OnInitPINDisplayButton);
    Bind(UserPasswordButton, &SettingsPageScript::OnUserPasswordButton);
    Bind(AdminPasswordButton, &SettingsPageScript::OnAdminPasswordButton);
    Bind(SimplifiedLoginButton, &SettingsPageScript::OnSimplifiedLoginButton);
    Bind(BackButton, &SettingsPageScript::OnBackButton);
}

void SettingsPageScript::OnDestroy()
{
    mConnections.clear();
}

void SettingsPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &SettingsPageScript::OnPageActive);
}

void SettingsPageScript::OnPageActive(PageSwitchScript&)
{
    platform::Screen::SetSleepTimeout(platform::SleepTimeout::NeverSleep);
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    const bool show = !mAnnouncement.empty();
    if (show) {
        // The exchange empties the stored text, so each announcement is shown once and the next
        // activation without a new one hides the card.
        message_label::SetText(Notice, std::exchange(mAnnouncement, std::string()));
        // Shown at 100 s of real time, the card gets hide time 108: Update returns early at 107.9
        // and hides it at 108.
        mNoticeHideTime = platform::Time::RealtimeSinceStartup() + mcNoticeDuration;
    }
    if (NoticeBox)
        NoticeBox->SetActive(show);
    // Update runs only while a confirmation is up; an activation without one puts it to rest even
    // if the last hide time has not come.
    SetPassResting(platform::kPassUpdate, !show);
}

void SettingsPageScript::Update()
{
    // Only a shown confirmation has something to wait for.
    if (NoticeBox && NoticeBox->ActiveSelf() && platform::Time::RealtimeSinceStartup() < mNoticeHideTime)
        return;
    if (NoticeBox)
        NoticeBox->SetActive(false);
    // Also reached when the card is unset or already hidden, so Update never keeps running with
    // nothing to hide.
    SetPassResting(platform::kPassUpdate, true);
}

void SettingsPageScript::AnnounceOnReturn(std::string text)
{
    // A second call before the page becomes active replaces the first text, and an empty text
    // withdraws it.
    mAnnouncement = std::move(text);
}

void SettingsPageScript::OnEditDevicesButton()
{
    SwitchTo(EditDeviceListPage);
}
void SettingsPageScript::OnSendDevicesButton()
{
    SwitchTo(SendDeviceListPage);
}
void SettingsPageScript::OnReceiveDevicesButton()
{
    SwitchTo(ReceiveDeviceListPage);
}
void SettingsPageScript::OnInitPINDisplayButton()
{
    SwitchTo(BTSendDevicePage);
}
void SettingsPageScript::OnUserPasswordButton()
{
    SwitchTo(UserPasswordPage);
}
void SettingsPageScript::OnAdminPasswordButton()
{
    SwitchTo(AdminPasswordPage);
}
void SettingsPageScript::OnSimplifiedLoginButton()
{
    SwitchTo(SimplifiedLoginPage);
}

void SettingsPageScript::OnBackButton()
{
    if (auto* main = MainScript::Instance())
        main->SettingsLogout();
}

} // namespace kwo
