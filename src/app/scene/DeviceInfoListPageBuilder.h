// Builds the device list template ("DeviceInfoListPage"): the scrolling
// list of rows, the row template "DeviceInfoListElement" (inactive, opening
// codeInfoPage), the buttons "Einstellungen" and "Abmelden", and the
// administrator password panel "AdminPasswordPanel" over it all (hidden),
// wired to DeviceInfoListPageScript. Returned inactive, for the page
// switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildDeviceInfoListPage(
    platform::Ref<platform::GameObject> parent, platform::Ref<platform::GameObject> codeInfoPage);

} // namespace kwo
