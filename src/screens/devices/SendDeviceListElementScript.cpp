/*
 * Keeps one row's selected state, recolours its button to match and reports real changes to the
 * page above it, whose selection count depends on these reports.
 */
#include "screens/devices/SendDeviceListElementScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "screens/devices/SelectionColors.h"
#include "screens/devices/SendDeviceListPageScript.h"
#include "store/Device.h"

namespace kwo {

void SendDeviceListElementScript::Awake()
{
    AListElementScript::Awake();
    // Must be read before the first SetSelected, which overwrites the button's colours; otherwise
    // deselecting would bring back the wrong ones.
    if (ButtonObj)
        mMemColorBlock = ButtonObj->Colors();
}

void SendDeviceListElementScript::OnDeviceButton()
{
    SetSelected(!mSelectedFlag);
}

void SendDeviceListElementScript::SetSelected(bool selectedFlag)
{
    // Colours are applied on every call, but only a change is reported: selecting an already
    // selected row must not count it twice.
    const bool changed = selectedFlag != mSelectedFlag;
    mSelectedFlag = selectedFlag;
    if (ButtonObj)
        ButtonObj->SetColors(
            SelectionColorBlock(mMemColorBlock, ButtonObj->Colors(), SelectedColor, selectedFlag, false));
    // The page counts the selected rows rather than asking all of them
    // every frame.
    if (changed)
        if (auto* page = GetGameObject().GetComponentInParent<SendDeviceListPageScript>())
            page->OnRowSelectionChanged(selectedFlag);
}

std::string SendDeviceListElementScript::DeviceId() const
{
    const auto device = GetDevice();
    return device ? device->DeviceId() : std::string();
}

} // namespace kwo
