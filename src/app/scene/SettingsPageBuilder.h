// Builds the settings hub template ("SettingsPage"): one button per page it
// opens, the back button that ends the settings login, and the version
// display. Only the pages given in `links` get a button, so the hub shows
// what the scene really holds; later pages add their button by being linked.
// Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

#include <string>

namespace kwo {

struct SettingsPageLinks {
    platform::Ref<platform::GameObject> EditDeviceListPage;
    platform::Ref<platform::GameObject> SendDeviceListPage;
    platform::Ref<platform::GameObject> ReceiveDeviceListPage;
    platform::Ref<platform::GameObject> BTSendDevicePage;
    platform::Ref<platform::GameObject> UserPasswordPage;
    platform::Ref<platform::GameObject> AdminPasswordPage;
    platform::Ref<platform::GameObject> SimplifiedLoginPage;
};

// The text the version display shows.
std::string AppVersionText();

platform::Ref<platform::GameObject> BuildSettingsPage(
    platform::Ref<platform::GameObject> parent, const SettingsPageLinks& links);

} // namespace kwo
