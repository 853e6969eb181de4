#include "app/scene/DeviceListView.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/ContentSizeScript.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo::device_list_view {

using platform::GameObject;
using platform::Ref;

ListView CreateListView(Ref<GameObject> page)
{
    ListView view;
    view.mArea = widgets::CreateUiObject("List", page);
    widgets::Stretch(
        widgets::RectOf(view.mArea), 0.f, page_frame::ButtonBarHeight(), 0.f, theme::kHeaderHeight);
    view.mScroll = widgets::CreateScrollView(view.mArea, "ScrollView");
    // The content is sized to its rows by the content sizing below, after
    // each rebuild; the scroll view only moves it.
    view.mScroll->SetFitContentHeight(false);
    view.mContent = Ref<GameObject>(&view.mScroll->Content()->GetGameObject());
    auto* sizing = view.mContent->AddComponent<ContentSizeScript>();
    sizing->VerticalFlag = true;
    sizing->HorizontalFlag = false;
    // The page resizes the content itself after each rebuild and then puts
    // the scroll position back; a resize of its own when the page comes
    // back (or the phone turns) would collapse the content for a moment
    // and the scroll view would jump to the top.
    sizing->RefreshOnEnableFlag = false;
    sizing->RefreshIfScreenSizeChangedFlag = false;
    // A row's labels lie inside the row.
    sizing->ChildrenOnlyFlag = true;
    return view;
}

Ref<GameObject> CreateRowObject(Ref<GameObject> page, std::string name)
{
    platform::Button* button = widgets::CreateListRow(page, std::move(name), "", "");
    Ref<GameObject> row(&button->GetGameObject());
    row->SetActive(false);
    // Rows keep their height however many there are: the content grows
    // to hold them and scrolls.
    row->GetComponent<platform::LayoutElement>()->SetMinHeight(theme::kRowHeight);
    return row;
}

void WireRow(AListElementScript& row, GameObject& rowObject)
{
    row.DeviceButton = rowObject.GetComponent<platform::Button>();
    row.PlaceNr = rowObject.Find("PlaceNr")->GetComponent<platform::Text>();
    row.DeviceName = rowObject.Find("DeviceName")->GetComponent<platform::Text>();
}

} // namespace kwo::device_list_view
