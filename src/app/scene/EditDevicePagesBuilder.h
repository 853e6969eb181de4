// Builds the two device editing page templates: the editing list
// ("EditDeviceListPage", a row per device and the new-device button that
// opens the scanner) and the device editor ("EditDevicePage"). Returned
// inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildEditDevicePage(platform::Ref<platform::GameObject> parent);
// scannerPage may be none: the new-device button then does nothing.
platform::Ref<platform::GameObject> BuildEditDeviceListPage(platform::Ref<platform::GameObject> parent,
    platform::Ref<platform::GameObject> editDevicePage, platform::Ref<platform::GameObject> scannerPage);

} // namespace kwo
