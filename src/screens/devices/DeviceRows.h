// Builds the rows of a device list page: one copy of the page's row
// template per device of the managed list, in the list's order, each
// initialised with its device. Every list page builds its rows here, so all
// of them get the same fast build for long lists (see Rebuild in the .cpp).
//
//   RebuildDeviceRows(mDeviceElementList, RowTemplate, ContentContainer);
//
// The old rows given are destroyed at once, before the new ones are made,
// so the content's size measured afterwards counts only the new rows.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "store/Forward.h"

#include <functional>
#include <memory>
#include <vector>

namespace kwo {

namespace device_rows {

using ObjRef = platform::Ref<platform::GameObject>;
// Takes one freshly copied row (active) and its device; false when the copy
// is no row of the page's kind (it is then destroyed).
using RowMaker = std::function<bool(platform::GameObject&, const std::shared_ptr<Device>&)>;

// Devices of the managed list: as many rows as a rebuild makes at most.
size_t DeviceCount();
void Rebuild(const std::vector<ObjRef>& oldRows, const ObjRef& rowTemplate, const ObjRef& content,
    const RowMaker& takeRow);

// The vertical position of a list that is rebuilt on every return, taken
// before the rebuild and put back after it (the scrollbar then hides while
// the rows fit and gives its room to them).
float ScrollPosition(const platform::Ref<platform::ScrollRect>& scrollView);
void RestoreScroll(const platform::Ref<platform::ScrollRect>& scrollView, float position);

} // namespace device_rows

template <class Row>
void RebuildDeviceRows(std::vector<platform::Ref<Row>>& rows,
    const platform::Ref<platform::GameObject>& rowTemplate,
    const platform::Ref<platform::GameObject>& content)
{
    std::vector<device_rows::ObjRef> old;
    old.reserve(rows.size());
    for (const auto& row : rows)
        if (row)
            old.emplace_back(&row->GetGameObject());
    rows.clear();
    rows.reserve(device_rows::DeviceCount());
    device_rows::Rebuild(
        old, rowTemplate, content, [&rows](platform::GameObject& go, const std::shared_ptr<Device>& device) {
            auto* row = go.GetComponent<Row>();
            if (!row)
                return false;
            row->Init(device);
            rows.emplace_back(row);
            return true;
        });
}

} // namespace kwo
