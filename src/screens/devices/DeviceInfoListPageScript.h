// The device list ("Spielgeräte"): one row per device of the managed list,
// in its order (sorted by place number). The rows are rebuilt every time
// the page becomes active (in the frame after, so a login's key derivation
// and the rows do not share a frame), so changes made on other pages show
// at once, and the scroll position survives the rebuild. The settings button only shows
// the administrator password panel over the list; the logout button ends
// the user login.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "ui/Forward.h"

#include <string>
#include <vector>

namespace kwo {

class DeviceInfoListElementScript;

class DeviceInfoListPageScript : public platform::Behaviour<DeviceInfoListPageScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    // ---- set in the scene ----
    ObjRef AdminPasswordPanel;
    platform::Ref<platform::ScrollRect> ScrollViewObj;
    ObjRef ContentContainer;
    // The row template, cloned once per device (kept inactive).
    ObjRef DeviceInfoListElement;
    platform::Ref<platform::Button> SettingsButton;
    platform::Ref<platform::Button> LogoutButton;
    // Shown while the list has no devices: where they come from.
    ObjRef EmptyHint;

    inline static const std::string mcPageHeader = "Spielgeräte";

    DeviceInfoListPageScript() = default;

    static void RegisterMessages(platform::MessageTable<DeviceInfoListPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnSettingsButton();
    void OnLogoutButton();

    // The rows of the latest rebuild, in list order.
    const std::vector<platform::Ref<DeviceInfoListElementScript>>& Rows() const { return mDeviceElementList; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(DeviceInfoListPageScript, platform::Component, AdminPasswordPanel, ScrollViewObj,
        ContentContainer, DeviceInfoListElement, SettingsButton, LogoutButton, EmptyHint)

private:
    void RebuildRows();

    std::vector<platform::Ref<DeviceInfoListElementScript>> mDeviceElementList;
    bool mRebuildPendingFlag = false;
    platform::Connection mSettingsConnection;
    platform::Connection mLogoutConnection;
};

} // namespace kwo
