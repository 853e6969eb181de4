/*
 * Assembles a page from a scrolling device list, a back/send button bar and two modal dialogs, one
 * shown while sending and one for errors. The parts are made first, under the page object, and the
 * script component is added last, so that its fields can be pointed at finished objects. Nothing
 * here reacts to a press or fills the list; the builder only creates and wires, then hands the
 * page back to its caller.
 */
#include "app/scene/BTSendDevicePageBuilder.h"

#include "app/scene/DeviceListView.h"
#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "screens/devices/BTSendDeviceListElementScript.h"
#include "screens/devices/BTSendDevicePageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

// The dialog's cancel is the page's way back while it shows: the header's
// arrow and the phone's back key press it (they look for "CancelButton").
Ref<GameObject> BuildSendingDialog(Ref<GameObject> page, platform::Button*& cancel)
{
    Ref<GameObject> dialog = widgets::CreateModalDialog(
        page, "SendingDialog", "IDS_HeaderPinDisplay", "IDS_SendingToDisplay", "IDS_Cancel");
    // The lookup has to come before the rename, since this path no longer matches afterwards. The
    // out parameter is written only when the button is found, so the caller must set it
    // beforehand.
    if (auto ok = dialog->Find("Dialog/OkButton")) {
        ok->SetName("CancelButton");
        cancel = ok->GetComponent<platform::Button>();
    }
    return dialog;
}

Ref<GameObject> BuildErrorDialog(Ref<GameObject> page, platform::Text*& text, platform::Button*& ok)
{
    // The message is created empty, and its Text goes out through the parameter so that the page
    // script can hold it and set the wording per error.
    Ref<GameObject> dialog = widgets::CreateModalDialog(page, "ErrorDialog", "IDS_ErrorTitle", "", "IDS_Ok");
    if (auto message = dialog->Find("Dialog/Message"))
        text = message->GetComponent<platform::Text>();
    if (auto button = dialog->Find("Dialog/OkButton"))
        ok = button->GetComponent<platform::Button>();
    return dialog;
}

} // namespace

Ref<GameObject> BuildBTSendDevicePage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::BTSendDevicePage));
    const device_list_view::ListView view = device_list_view::CreateListView(page);

    auto* row
        = device_list_view::CreateRowTemplate<BTSendDeviceListElementScript>(page, "BTSendDeviceListElement");
    // Both fields refer to the same button, so the row has one press target under two names.
    row->ButtonObj = row->DeviceButton;
    row->SelectedColor = theme::kSelectedRow;
    // Under the name once the row was sent; the row moves the name up then.
    platform::Text* sent = widgets::CreateText(Ref<GameObject>(&row->GetGameObject()), "SentInfo", "",
        theme::kLabelSize, theme::kTextSecondary, platform::TextAnchor::MiddleLeft);
    // The left inset starts the label 16 units past the place column; the half-row inset keeps it
    // out of the name's half.
    widgets::Stretch(*sent->Rect(), theme::kMargin + theme::kPlaceColumnWidth + 16.f, 12.f, theme::kMargin,
        theme::kRowHeight * 0.5f);
    row->SentInfo = sent;

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* back = widgets::CreateSecondaryButton(bar, "BackButton", "IDS_Back");
    platform::Button* send = widgets::CreatePrimaryButton(bar, "SendButton", "IDS_Send");
    page_frame::LayOutButtonBar({back, send});

    // Null is what the script receives if a dialog lacks the expected child, because the helpers
    // then leave these pointers untouched.
    platform::Button* cancel = nullptr;
    const Ref<GameObject> sending = BuildSendingDialog(page, cancel);
    platform::Text* errorText = nullptr;
    platform::Button* ok = nullptr;
    const Ref<GameObject> error = BuildErrorDialog(page, errorText, ok);

    auto* script = page->AddComponent<BTSendDevicePageScript>();
    script->ScrollViewObj = view.mScroll;
    script->ContentContainer = view.mContent;
    // The script gets the template's game object, not the row component.
    script->BTSendDeviceListElement = Ref<GameObject>(&row->GetGameObject());
    script->SendButton = send;
    script->BackButton = back;
    script->SendingDialog = sending;
    script->CancelSendingButton = cancel;
    script->ErrorDialog = error;
    script->ErrorDialogText = errorText;
    script->OkErrorDlgButton = ok;
    return page;
}

} // namespace kwo
