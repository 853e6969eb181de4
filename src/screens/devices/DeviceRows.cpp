#include "screens/devices/DeviceRows.h"

#include "platform/ui/ScrollRect.h"
#include "session/DeviceListManagerScript.h"
#include "ui/ContentSizeScript.h"

namespace kwo::device_rows {

size_t DeviceCount()
{
    auto* devices = DeviceListManagerScript::Instance();
    return devices ? devices->GetDeviceList().size() : 0;
}

void Rebuild(const std::vector<ObjRef>& oldRows, const ObjRef& rowTemplate, const ObjRef& content,
    const RowMaker& takeRow)
{
    // At once, not at the end of the frame: the content size is measured
    // below and must not count the old rows. Last row first, so each one
    // leaves the end of the content's child list.
    for (auto it = oldRows.rbegin(); it != oldRows.rend(); ++it)
        if (*it)
            platform::DestroyImmediate(*it);

    // Each row is switched on as soon as it is made, so it wakes while its
    // parts are still in the cache; one switch of the whole content after
    // the last row would walk thousands of rows again, long out of it.
    auto* devices = DeviceListManagerScript::Instance();
    if (devices && content && rowTemplate) {
        for (const auto& device : devices->GetDeviceList()) {
            const ObjRef rowObj = platform::Instantiate(rowTemplate, content);
            if (!rowObj)
                continue;
            rowObj->SetActive(true);
            if (!takeRow(*rowObj, device))
                platform::DestroyImmediate(rowObj);
        }
    }
    ContentSizeScript::Refresh();
}

float ScrollPosition(const platform::Ref<platform::ScrollRect>& scrollView)
{
    return scrollView ? scrollView->VerticalNormalizedPosition() : 1.f;
}

void RestoreScroll(const platform::Ref<platform::ScrollRect>& scrollView, float position)
{
    if (!scrollView)
        return;
    scrollView->SetVerticalNormalizedPosition(position);
    scrollView->SetVerticalScrollbarVisibility(platform::ScrollbarVisibility::AutoHideAndExpandViewport);
}

} // namespace kwo::device_rows
