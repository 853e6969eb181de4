// The label scanner ("QRCodeScan"), opened from the editing list's
// new-device button: the camera picture on a preview sprite, and every new
// camera frame decoded on the main thread until a device label is found.
// It then leaves the device in a one-slot mailbox (NewDevice) and replaces
// itself by the new-device page, which takes it out. Codes that are no
// label and frames without a code are passed over without a word; cancel
// empties the mailbox, and a phone without a camera closes the page as
// cancel does. Turning the phone re-opens the camera and fits the preview
// anew, turned from the rotation the preview had when the page started.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "render/SpriteScript.h"
#include "store/Forward.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <memory>
#include <string>

namespace kwo {

class QRCodeScannerPageScript : public platform::Behaviour<QRCodeScannerPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::GameObject> NewDevicePage;
    platform::Ref<SpriteScript> CameraSprite;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcPageHeader = "QRCodeScan";

    // The device of the last successful scan, until the new-device page
    // takes it over; per app.
    static std::shared_ptr<Device> NewDevice() { return msNewDevice.Value(); }
    static void SetNewDevice(std::shared_ptr<Device> device) { msNewDevice = std::move(device); }

    QRCodeScannerPageScript();

    static void RegisterMessages(platform::MessageTable<QRCodeScannerPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnCancelButton();

    // Frames decoded since the page started (each new camera frame once).
    int DecodedFrameCount() const { return mDecodedFrameCount; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(QRCodeScannerPageScript, platform::Component, NewDevicePage, CameraSprite, CancelButton)

private:
    CorRunner MainCoR();

    static inline platform::PerApp<std::shared_ptr<Device>> msNewDevice;
    OwnedScheduler mCors;
    platform::Connection mCancelConnection;
    int mDecodedFrameCount = 0;
};

} // namespace kwo
