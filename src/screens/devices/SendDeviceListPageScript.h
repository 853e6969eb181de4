// The send list ("Senden"): one selectable row per device of the managed
// list, built once when the page first shows (coming back from the QR
// display finds the rows and the selection as they were). Exactly one of
// the send and select-all buttons shows: send while a row is selected,
// select-all otherwise. Send exports the selected devices and opens the QR
// display with that text.
//
// A transfer holds at most 999 QR codes. A selection whose export needs
// more is not sent: the page says so in TooLargeHint (until the selection
// changes) and stays.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "ui/Forward.h"

#include <string>
#include <vector>

namespace kwo {

class SendDeviceListElementScript;

class SendDeviceListPageScript : public platform::Behaviour<SendDeviceListPageScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;
    using ButtonRef = platform::Ref<platform::Button>;

    // ---- set in the scene ----
    ObjRef QRCodeSendDataPage;
    platform::Ref<platform::ScrollRect> ScrollViewObj;
    ObjRef ContentContainer;
    // The row template, cloned once per device (kept inactive).
    ObjRef SendDeviceListElement;
    ButtonRef SendButton;
    ButtonRef SelectAllButton;
    ButtonRef BackButton;
    // Shown when a selection is too large for one transfer.
    ObjRef TooLargeHint;

    inline static const std::string mcPageHeader = "Senden";
    inline static const std::string mcTooLargeText
        = "Zu viele Geräte für eine Übertragung – bitte weniger auswählen.";

    SendDeviceListPageScript() = default;

    static void RegisterMessages(platform::MessageTable<SendDeviceListPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnSelectAllButton();
    void OnSendDataButton();
    void OnBackButton();
    // A row tells the page when it is selected or deselected.
    void OnRowSelectionChanged(bool selectedFlag);

    const std::vector<platform::Ref<SendDeviceListElementScript>>& Rows() const { return mDeviceElementList; }
    int SelectedCount() const { return mSelectedCount; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(SendDeviceListPageScript, platform::Component, QRCodeSendDataPage, ScrollViewObj,
        ContentContainer, SendDeviceListElement, SendButton, SelectAllButton, BackButton, TooLargeHint)

private:
    void ShowButtons();

    std::vector<platform::Ref<SendDeviceListElementScript>> mDeviceElementList;
    int mSelectedCount = 0;
    std::vector<platform::Connection> mConnections;
};

} // namespace kwo
