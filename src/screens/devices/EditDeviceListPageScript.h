// The editing list ("Bearbeiten"), opened from the settings hub: one row
// per stored device, in the list's order, each opening the device editor,
// and a button that adds a device by scanning its label. The rows are
// rebuilt every time the page becomes active, so the editor's and the
// scanner's changes show on return, at the scroll position left.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "ui/Forward.h"

#include <string>
#include <vector>

namespace kwo {

class EditDeviceListElementScript;

class EditDeviceListPageScript : public platform::Behaviour<EditDeviceListPageScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    // ---- set in the scene ----
    ObjRef QRCodeScannerPage;
    platform::Ref<platform::ScrollRect> ScrollViewObj;
    ObjRef ContentContainer;
    // The row template, cloned once per device (kept inactive).
    ObjRef EditDeviceListElement;
    platform::Ref<platform::Button> NewDeviceButton;
    platform::Ref<platform::Button> BackButton;
    // Shown while the list has no devices: how to add one.
    ObjRef EmptyHint;

    inline static const std::string mcPageHeader = "Bearbeiten";

    EditDeviceListPageScript() = default;

    static void RegisterMessages(platform::MessageTable<EditDeviceListPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnNewDeviceButton();
    void OnBackButton();

    // The rows of the latest rebuild, in list order.
    const std::vector<platform::Ref<EditDeviceListElementScript>>& Rows() const { return mDeviceElementList; }

    void Awake() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(EditDeviceListPageScript, platform::Component, QRCodeScannerPage, ScrollViewObj,
        ContentContainer, EditDeviceListElement, NewDeviceButton, BackButton, EmptyHint)

private:
    std::vector<platform::Ref<EditDeviceListElementScript>> mDeviceElementList;
    platform::Connection mNewDeviceConnection;
    platform::Connection mBackConnection;
};

} // namespace kwo
