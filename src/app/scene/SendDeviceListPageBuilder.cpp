/*
 * Builds the page where devices are picked for sending: a list, a row template, a button bar and a
 * warning card for a selection that is too large. The list view comes from the shared list
 * helpers, and the row template carries the element script. The page script receives the list's
 * container and the template along with the buttons, the card and the QR page that follows.
 */
#include "app/scene/SendDeviceListPageBuilder.h"

#include "app/scene/DeviceListView.h"
#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/devices/SendDeviceListElementScript.h"
#include "screens/devices/SendDeviceListPageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

// Two lines of body text and the card's padding: the line wraps in portrait.
constexpr float kHintHeight = 2.f * 56.f + 32.f;

// A card over the foot of the list, just above the buttons, in the error
// colour: nothing moves when it comes or goes.
Ref<GameObject> BuildTooLargeHint(Ref<GameObject> page)
{
    platform::Image* box = widgets::CreateSurface(page, "TooLargeHint");
    box->SetRaycastTarget(false);
    auto& rect = *box->Rect();
    // Gives the card its height and side margins, but at the top of the page. The calls below then
    // move it to the bottom edge, so they have to come after this one.
    widgets::TopStrip(rect, kHintHeight, 0.f, theme::kMargin, theme::kMargin);
    rect.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    rect.SetPivot({0.5f, 0.f});
    // The lower edge rests on the top of the button bar, and x = 0 keeps the two side margins
    // equal.
    rect.SetAnchoredPosition({0.f, page_frame::ButtonBarHeight()});
    const Ref<GameObject> boxObject(&box->GetGameObject());
    platform::Text* text
        = widgets::CreateBodyText(boxObject, "Text", SendDeviceListPageScript::mcTooLargeText);
    text->SetColor(theme::kError);
    text->SetAlignment(platform::TextAnchor::MiddleLeft);
    // Insets of 16 above and below leave 112 of the card's 144 units, which is two lines of 56.
    widgets::Stretch(*text->Rect(), theme::kFieldPadding, 16.f, theme::kFieldPadding, 16.f);
    // Hidden until needed; the page script gets the reference to show it.
    boxObject->SetActive(false);
    return boxObject;
}

} // namespace

// The QR page must already be built, as its template is stored in the page script.
Ref<GameObject> BuildSendDeviceListPage(Ref<GameObject> parent, Ref<GameObject> qrCodeSendDataPage)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::SendDeviceListPage));
    const device_list_view::ListView view = device_list_view::CreateListView(page);

    auto* row
        = device_list_view::CreateRowTemplate<SendDeviceListElementScript>(page, "SendDeviceListElement");
    // Both fields refer to the row's one button, so it has to be set after the row template has
    // made DeviceButton.
    row->ButtonObj = row->DeviceButton;
    row->SelectedColor = theme::kSelectedRow;

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* back = widgets::CreateSecondaryButton(bar, "BackButton", "IDS_Back");
    platform::Button* send = widgets::CreatePrimaryButton(bar, "SendButton", "IDS_HeaderSend");
    platform::Button* selectAll = widgets::CreateSecondaryButton(bar, "SelectAllButton", "IDS_SelectAll");
    // Send and select-all share the second place: only one of them shows.
    page_frame::LayOutButtonBar({back, send});
    // Slot 1 of 2 is the right half, the same place the call above gave to send. Passing all three
    // buttons to LayOutButtonBar would instead cut the bar into thirds.
    page_frame::PlaceInButtonBar(Ref<GameObject>(&selectAll->GetGameObject()), 1, 2);

    const Ref<GameObject> hint = BuildTooLargeHint(page);

    auto* script = page->AddComponent<SendDeviceListPageScript>();
    script->QRCodeSendDataPage = qrCodeSendDataPage;
    script->ScrollViewObj = view.mScroll;
    script->ContentContainer = view.mContent;
    // The script is handed the row's whole object, not just its element component, as the template
    // for the list's entries.
    script->SendDeviceListElement = Ref<GameObject>(&row->GetGameObject());
    script->SendButton = send;
    script->SelectAllButton = selectAll;
    script->BackButton = back;
    script->TooLargeHint = hint;
    return page;
}

} // namespace kwo
