// The "PIN-Display" page: the technician picks one device and sends it to a
// PIN display over Bluetooth LE. While the send runs, a dialog with a
// cancel button covers the page and neither send nor back shows; a stack
// that cannot start shows its text in the error dialog until OK; a
// confirmed write leaves the row disabled and unselected, with the time of
// the write and the display's code beside it. Rows are built once per page
// (leaving the page removes it, so coming back builds fresh rows).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <memory>
#include <string>
#include <vector>

namespace kwo {

class BTDeviceDataSender;
class BTSendDeviceListElementScript;

class BTSendDevicePageScript : public platform::Behaviour<BTSendDevicePageScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;
    using ButtonRef = platform::Ref<platform::Button>;

    // ---- set in the scene ----
    platform::Ref<platform::ScrollRect> ScrollViewObj;
    ObjRef ContentContainer;
    // The row template, cloned once per device (kept inactive).
    ObjRef BTSendDeviceListElement;
    ButtonRef SendButton;
    ButtonRef BackButton;
    // Shown while sending; carries CancelSendingButton.
    ObjRef SendingDialog;
    ButtonRef CancelSendingButton;
    ObjRef ErrorDialog;
    platform::Ref<platform::Text> ErrorDialogText;
    ButtonRef OkErrorDlgButton;

    inline static const std::string mcPageHeader = "PIN-Display";

    BTSendDevicePageScript();

    static void RegisterMessages(platform::MessageTable<BTSendDevicePageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnSendDataButton();
    void OnCancelSendingButton() { mCancelSendingFlag = true; }
    void OnOkErrorDlgButton() { mOkErrorDlgButtonFlag = true; }
    void OnBackButton();

    const std::vector<platform::Ref<BTSendDeviceListElementScript>>& Rows() const
    {
        return mDeviceElementList;
    }
    bool IsSending() const { return mSendingFlag; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(BTSendDevicePageScript, platform::Component, ScrollViewObj, ContentContainer,
        BTSendDeviceListElement, SendButton, BackButton, SendingDialog, CancelSendingButton, ErrorDialog,
        ErrorDialogText, OkErrorDlgButton)

private:
    CorRunner SendCoR();
    void SetRowsInteractable(bool interactableFlag);

    std::vector<platform::Ref<BTSendDeviceListElementScript>> mDeviceElementList;
    OwnedScheduler mCors;
    std::shared_ptr<BTDeviceDataSender> mSender;
    bool mSendingFlag = false;
    bool mCancelSendingFlag = false;
    bool mOkErrorDlgButtonFlag = false;
    std::vector<platform::Connection> mConnections;
};

} // namespace kwo
