#include "app/scene/SettingsPageBuilder.h"

#include "app/scene/LanguageChoiceScript.h"
#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "screens/account/SettingsPageScript.h"
#include "screens/account/VersionDisplayScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

#ifndef KWO_APP_VERSION
#define KWO_APP_VERSION "0.1.0"
#endif

std::string AppVersionText()
{
    return std::string("kwopin Version ") + KWO_APP_VERSION;
}

namespace {

// Two lines of body text and the card's padding.
constexpr float kNoticeHeight = 2.f * 56.f + 32.f;

platform::Button* LinkButton(
    Ref<GameObject> body, const Ref<GameObject>& page, const char* name, const char* caption)
{
    return page ? widgets::CreateSecondaryButton(body, name, caption) : nullptr;
}

// A page the hub opens: where the scene gives it, the script's field for
// it and the button that opens it, top to bottom.
struct HubLink {
    Ref<GameObject> SettingsPageLinks::*mLinked;
    Ref<GameObject> SettingsPageScript::*mPage;
    Ref<platform::Button> SettingsPageScript::*mButton;
    const char* mButtonName;
    const char* mCaption;
};
constexpr HubLink kHubLinks[] = {
    {&SettingsPageLinks::EditDeviceListPage, &SettingsPageScript::EditDeviceListPage,
        &SettingsPageScript::EditDevicesButton, "EditDevicesButton", "IDS_EditDeviceList"},
    {&SettingsPageLinks::SendDeviceListPage, &SettingsPageScript::SendDeviceListPage,
        &SettingsPageScript::SendDevicesButton, "SendDevicesButton", "IDS_SendDeviceList"},
    {&SettingsPageLinks::ReceiveDeviceListPage, &SettingsPageScript::ReceiveDeviceListPage,
        &SettingsPageScript::ReceiveDevicesButton, "ReceiveDevicesButton", "IDS_ReceiveDeviceList"},
    {&SettingsPageLinks::BTSendDevicePage, &SettingsPageScript::BTSendDevicePage,
        &SettingsPageScript::InitPINDisplayButton, "InitPINDisplayButton", "IDS_SetUpPinDisplay"},
    {&SettingsPageLinks::AdminPasswordPage, &SettingsPageScript::AdminPasswordPage,
        &SettingsPageScript::AdminPasswordButton, "AdminPasswordButton", "IDS_ChangeAdminPassword"},
    {&SettingsPageLinks::UserPasswordPage, &SettingsPageScript::UserPasswordPage,
        &SettingsPageScript::UserPasswordButton, "UserPasswordButton", "IDS_ChangeUserPassword"},
    {&SettingsPageLinks::SimplifiedLoginPage, &SettingsPageScript::SimplifiedLoginPage,
        &SettingsPageScript::SimplifiedLoginButton, "SimplifiedLoginButton", "IDS_HeaderOperation"},
};

} // namespace

Ref<GameObject> BuildSettingsPage(Ref<GameObject> parent, const SettingsPageLinks& links)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::SettingsPage));
    // Seven buttons and the version do not fit the height of a turned phone.
    Ref<GameObject> body = page_frame::CreateScrollingBody(page);

    auto* script = page->AddComponent<SettingsPageScript>();
    for (const HubLink& link : kHubLinks) {
        const Ref<GameObject>& target = links.*link.mLinked;
        script->*link.mPage = target;
        script->*link.mButton = LinkButton(body, target, link.mButtonName, link.mCaption);
    }

    // The version shows on request, under the buttons; its object carries
    // the display so that hiding the text does not stop the display's timer.
    Ref<GameObject> version = widgets::CreateUiObject("Version", body);
    version->AddComponent<platform::LayoutElement>()->SetPreferredHeight(theme::kTouchTarget);
    platform::Text* versionText = widgets::CreateText(version, "Text", AppVersionText(), theme::kLabelSize,
        theme::kTextSecondary, platform::TextAnchor::MiddleCenter);
    widgets::Stretch(*versionText->Rect());

    // The confirmation of a change made on a page opened from here: a card
    // just above the buttons, over the free end of the body, so that
    // nothing moves when it comes or goes.
    platform::Image* noticeBox = widgets::CreateImage(page, "NoticeBox", theme::kSelectedRow);
    noticeBox->SetCornerRadius(theme::kCornerRadius);
    noticeBox->SetRaycastTarget(false);
    widgets::TopStrip(*noticeBox->Rect(), kNoticeHeight, 0.f, theme::kMargin, theme::kMargin);
    noticeBox->Rect()->SetAnchors({0.f, 0.f}, {1.f, 0.f});
    noticeBox->Rect()->SetPivot({0.5f, 0.f});
    noticeBox->Rect()->SetAnchoredPosition({0.f, page_frame::ButtonBarHeight()});
    platform::Text* notice
        = widgets::CreateBodyText(Ref<GameObject>(&noticeBox->GetGameObject()), "Notice", "");
    notice->SetColor(theme::kText);
    notice->SetAlignment(platform::TextAnchor::MiddleLeft);
    widgets::Stretch(*notice->Rect(), theme::kFieldPadding, 16.f, theme::kFieldPadding, 16.f);
    noticeBox->GetGameObject().SetActive(false);
    script->NoticeBox = Ref<GameObject>(&noticeBox->GetGameObject());
    script->Notice = notice;

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* back = widgets::CreateSecondaryButton(bar, "BackButton", "IDS_Back");
    platform::Button* info = widgets::CreateSecondaryButton(bar, "VersionButton", "IDS_Info");
    // The other language, named in its own words, at the thumb with the
    // other buttons that stay on this page.
    platform::Button* language = widgets::CreateSecondaryButton(bar, "LanguageButton", "IDS_OtherLanguage");
    page->AddComponent<LanguageChoiceScript>()->ChoiceButton = language;
    page_frame::LayOutButtonBar({back, info, language});
    script->BackButton = back;

    auto* display = version->AddComponent<VersionDisplayScript>();
    display->Version = versionText;
    display->VisibleButton = info;
    return page;
}

} // namespace kwo
