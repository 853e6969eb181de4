/*
 * Builds the device editor and the list that leads to it, each as a page frame with its controls
 * and a script that is handed those controls last. The list takes references to the editor and the
 * scanner, so both pages have to be built before it: the editor goes to the row template, the
 * scanner to the list's page script. The list and its rows come from the shared list view, while
 * the editor puts its fields in a page body.
 */
#include "app/scene/EditDevicePagesBuilder.h"

#include "app/scene/DeviceListView.h"
#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/devices/EditDeviceListElementScript.h"
#include "screens/devices/EditDeviceListPageScript.h"
#include "screens/devices/EditDevicePageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {
constexpr const char* kEmptyListHint = "IDS_EmptyEditList";
} // namespace

Ref<GameObject> BuildEditDevicePage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::EditDevicePage));
    Ref<GameObject> body = page_frame::CreateBody(page, true);
    platform::InputField* id = widgets::CreateLabelledField(body, "DeviceId", "IDS_DeviceId", "");
    // Shown only: the id is the machine's and never taken back.
    id->SetInteractable(false);
    platform::InputField* name
        = widgets::CreateLabelledField(body, "DeviceName", "IDS_GamingMachine", "IDS_Name");
    platform::InputField* place
        = widgets::CreateLabelledField(body, "PlaceNr", "IDS_Place", "IDS_PlaceNumber");
    // A toggle, despite the name: it carries an on or off state rather than firing once like the
    // buttons below.
    platform::Toggle* remove = widgets::CreateToggle(body, "DeleteDeviceButton", "IDS_DeleteDevice");

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* cancel = widgets::CreateSecondaryButton(bar, "CancelButton", "IDS_Cancel");
    platform::Button* apply = widgets::CreatePrimaryButton(bar, "ApplyButton", "IDS_Apply");
    page_frame::LayOutButtonBar({cancel, apply});

    auto* script = page->AddComponent<EditDevicePageScript>();
    script->DeviceId = id;
    script->DeviceName = name;
    script->PlaceNr = place;
    script->DeleteDeviceButton = remove;
    script->ApplyButton = apply;
    script->CancelButton = cancel;
    return page;
}

Ref<GameObject> BuildEditDeviceListPage(
    Ref<GameObject> parent, Ref<GameObject> editDevicePage, Ref<GameObject> scannerPage)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::EditDeviceListPage));
    const device_list_view::ListView list = device_list_view::CreateListView(page);
    // Placed in the list area, not in the content, which is sized to the rows and moved by the
    // scroll view.
    platform::Text* emptyHint = widgets::CreateBodyText(list.mArea, "EmptyHint", kEmptyListHint);
    emptyHint->SetColor(theme::kTextSecondary);
    // Three row heights tall, one margin in from the top and the sides of the area.
    widgets::TopStrip(
        *emptyHint->Rect(), 3.f * theme::kRowHeight, theme::kMargin, theme::kMargin, theme::kMargin);
    emptyHint->GetGameObject().SetActive(false);
    auto* row
        = device_list_view::CreateRowTemplate<EditDeviceListElementScript>(page, "EditDeviceListElement");
    // Set on the template before the page copies it, so that the rows made from it know the
    // editor.
    row->EditDevicePage = editDevicePage;

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    // This name gives the header's arrow its way back from the list.
    platform::Button* back = widgets::CreateSecondaryButton(bar, "BackButton", "IDS_Back");
    platform::Button* add = widgets::CreatePrimaryButton(bar, "NewDeviceButton", "IDS_NewDevice");
    page_frame::LayOutButtonBar({back, add});

    auto* script = page->AddComponent<EditDeviceListPageScript>();
    script->QRCodeScannerPage = scannerPage;
    script->ScrollViewObj = list.mScroll;
    script->ContentContainer = list.mContent;
    script->EditDeviceListElement = Ref<GameObject>(&row->GetGameObject());
    script->NewDeviceButton = add;
    script->BackButton = back;
    script->EmptyHint = Ref<GameObject>(&emptyHint->GetGameObject());
    return page;
}

} // namespace kwo
