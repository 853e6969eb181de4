// Builds the page templates of adding a device by its label: the scanner
// ("QRCodeScannerPage", the camera preview and a cancel button) and the
// new-device page ("NewDevicePage", the scanned id, name and place number
// with apply and cancel). Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildNewDevicePage(platform::Ref<platform::GameObject> parent);
platform::Ref<platform::GameObject> BuildQRCodeScannerPage(
    platform::Ref<platform::GameObject> parent, platform::Ref<platform::GameObject> newDevicePage);

} // namespace kwo
