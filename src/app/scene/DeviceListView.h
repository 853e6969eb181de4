// The parts every device list page is built from: the scrolling list over
// the page (between the header and the button bar) and the row template
// that the page copies once per device. The code list, the send list and
// the editing list share them, so their rows look and scroll alike.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "screens/devices/AListElementScript.h"

#include <string>

namespace kwo::device_list_view {

struct ListView {
    // "List": the area the scroll view fills; hints over the list go here.
    platform::Ref<platform::GameObject> mArea;
    platform::ScrollRect* mScroll = nullptr;
    // The parent of the rows, sized by its ContentSizeScript after each rebuild.
    platform::Ref<platform::GameObject> mContent;
};

// The list between the header and the page's button bar.
ListView CreateListView(platform::Ref<platform::GameObject> page);

// An inactive row template under the page: a list row button with the
// place number and name labels, wired to a new Row component.
platform::Ref<platform::GameObject> CreateRowObject(
    platform::Ref<platform::GameObject> page, std::string name);
void WireRow(AListElementScript& row, platform::GameObject& rowObject);

template <class Row> Row* CreateRowTemplate(platform::Ref<platform::GameObject> page, std::string name)
{
    const platform::Ref<platform::GameObject> rowObject = CreateRowObject(page, std::move(name));
    auto* row = rowObject->AddComponent<Row>();
    WireRow(*row, *rowObject);
    return row;
}

} // namespace kwo::device_list_view
