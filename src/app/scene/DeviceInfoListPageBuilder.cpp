#include "app/scene/DeviceInfoListPageBuilder.h"

#include "app/scene/DeviceListView.h"
#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ModalScope.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/account/AdminPasswordPanelScript.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/PageNames.h"
#include "ui/ContentSizeScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

// Tall enough for the title, the field with a two-line message and the button.
constexpr float kPanelHeight = 820.f;

constexpr const char* kEmptyListHint = "IDS_EmptyDeviceList";

Ref<GameObject> BuildRowTemplate(Ref<GameObject> page, Ref<GameObject> codeInfoPage)
{
    auto* row
        = device_list_view::CreateRowTemplate<DeviceInfoListElementScript>(page, "DeviceInfoListElement");
    row->CodeInfoPage = codeInfoPage;
    return Ref<GameObject>(&row->GetGameObject());
}

Ref<GameObject> BuildAdminPasswordPanel(Ref<GameObject> page)
{
    platform::Image* veil = widgets::CreateImage(page, "AdminPasswordPanel", theme::kVeil);
    Ref<GameObject> panel(&veil->GetGameObject());
    widgets::Stretch(*veil->Rect());
    // The rows behind the veil must not be reached by Tab nor opened by Enter.
    panel->AddComponent<platform::ModalScope>();

    platform::Image* card = widgets::CreateSurface(panel, "Dialog");
    Ref<GameObject> dialog(&card->GetGameObject());
    // Hangs just below the header bar: clear of the phone's keyboard in
    // portrait, and on screen in landscape.
    widgets::TopStrip(
        *card->Rect(), kPanelHeight, theme::kHeaderHeight + theme::kMargin, theme::kMargin, theme::kMargin);
    auto* stack = dialog->AddComponent<platform::VerticalLayoutGroup>();
    const int m = static_cast<int>(theme::kMargin);
    stack->SetPadding({m, m, m, m});
    stack->SetSpacing(theme::kSpacing);
    stack->SetChildForceExpandHeight(false);

    platform::Text* title = widgets::CreateText(dialog, "Title", "IDS_Settings", theme::kBodySize + 4,
        theme::kText, platform::TextAnchor::MiddleLeft);
    title->SetStyle(platform::FontStyle::Bold);
    platform::InputField* field = widgets::CreatePasswordField(dialog, "Password", "IDS_AdminPassword");
    // Like the login pages: taking the focus off the field ends its edit,
    // which starts the check; the button has no handler of its own.
    platform::Button* login = widgets::CreatePrimaryButton(dialog, "LoginButton", "IDS_LoginButton");
    platform::Button* cancel = widgets::CreateSecondaryButton(dialog, "CancelButton", "IDS_Cancel");

    auto* script = panel->AddComponent<AdminPasswordPanelScript>();
    script->Password = field;
    script->Error = page_frame::ErrorLabelOf(Ref<GameObject>(&field->GetGameObject()));
    script->CancelButton = cancel;
    script->LoginButton = login;
    panel->SetActive(false);
    return panel;
}

} // namespace

Ref<GameObject> BuildDeviceInfoListPage(Ref<GameObject> parent, Ref<GameObject> codeInfoPage)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::DeviceInfoListPage));

    const device_list_view::ListView view = device_list_view::CreateListView(page);
    const Ref<GameObject> list = view.mArea;
    platform::ScrollRect* scroll = view.mScroll;
    const Ref<GameObject> content = view.mContent;

    // Over the (then empty) list: where the devices come from.
    platform::Text* emptyHint = widgets::CreateBodyText(list, "EmptyHint", kEmptyListHint);
    emptyHint->SetColor(theme::kTextSecondary);
    widgets::TopStrip(
        *emptyHint->Rect(), 3.f * theme::kRowHeight, theme::kMargin, theme::kMargin, theme::kMargin);
    emptyHint->GetGameObject().SetActive(false);

    Ref<GameObject> row = BuildRowTemplate(page, codeInfoPage);

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* settings = widgets::CreateSecondaryButton(bar, "SettingsButton", "IDS_Settings");
    platform::Button* logout = widgets::CreateSecondaryButton(bar, "LogoutButton", "IDS_Logout");
    page_frame::LayOutButtonBar({settings, logout});

    // Last, so that it lies over the list and the buttons.
    Ref<GameObject> panel = BuildAdminPasswordPanel(page);

    auto* script = page->AddComponent<DeviceInfoListPageScript>();
    script->AdminPasswordPanel = panel;
    script->ScrollViewObj = scroll;
    script->ContentContainer = content;
    script->DeviceInfoListElement = row;
    script->SettingsButton = settings;
    script->LogoutButton = logout;
    script->EmptyHint = Ref<GameObject>(&emptyHint->GetGameObject());
    return page;
}

} // namespace kwo
