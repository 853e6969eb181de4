// The new-device page ("NeuesGerät"), which the scanner opens in its own
// place after reading a label: the scanned id (shown only), name and place
// number, which the user may correct. It takes the device out of the
// scanner's mailbox on its first frames; until then apply is disabled.
// Apply stores the device (a stored device with the same id is replaced),
// cancel drops it; both return to the editing list.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "store/Forward.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <memory>
#include <string>

namespace kwo {

class NewDevicePageScript : public platform::Behaviour<NewDevicePageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> DeviceId;
    platform::Ref<platform::InputField> DeviceName;
    platform::Ref<platform::InputField> PlaceNr;
    platform::Ref<platform::Button> ApplyButton;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcPageHeader = "NeuesGerät";

    NewDevicePageScript();

    static void RegisterMessages(platform::MessageTable<NewDevicePageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void DeviceToText();
    void TextToDevice();
    void OnApplyButton();
    void OnCancelButton();

    const std::shared_ptr<Device>& GetNewDevice() const { return mNewDevice; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(
        NewDevicePageScript, platform::Component, DeviceId, DeviceName, PlaceNr, ApplyButton, CancelButton)

private:
    CorRunner MainCoR();

    OwnedScheduler mCors;
    std::shared_ptr<Device> mNewDevice;
    platform::Connection mApplyConnection;
    platform::Connection mCancelConnection;
};

} // namespace kwo
