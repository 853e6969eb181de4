// Builds the "PIN-Display" page template (BTSendDevicePage): the device
// list with single-selection rows that also show when a row was sent, the
// back and send buttons, the sending dialog with its cancel button and the
// error dialog with OK. Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildBTSendDevicePage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
