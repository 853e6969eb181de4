// The receive screen ("Empfangen"): films the other phone's QR display with
// the camera, shows how many of the pieces have arrived as whole per cent
// ("0%" ... "99%") with one mark per piece under it, and once every piece
// is in imports the devices, shows "100%" for one second (the cancel button
// not reacting) and closes itself.
//
// Reception starts over from "0%" whenever the phone turns between
// portrait and landscape (the camera is opened anew) and whenever a
// received list cannot be imported (damaged, checksum wrong, no devices).
// Without a camera the page closes at once, as if cancelled.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "render/Forward.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "ui/Forward.h"

#include <memory>
#include <string>

namespace kwo {

class QRCodeDataReveiver;

class QRCodeReceiveDataPageScript : public platform::Behaviour<QRCodeReceiveDataPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<SpriteScript> CameraSprite;
    platform::Ref<platform::Text> ProgressText;
    // One mark per piece; hidden until the first piece arrives.
    platform::Ref<platform::Image> PieceMarksImage;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcPageHeader = "Empfangen";
    static constexpr float mcSuccessSeconds = 1.f;

    QRCodeReceiveDataPageScript();
    // Out of line: the receiver is only declared here.
    ~QRCodeReceiveDataPageScript() override;

    static void RegisterMessages(platform::MessageTable<QRCodeReceiveDataPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnCancelButton();

    // The reception running now (none before the camera runs and after a
    // successful import).
    const QRCodeDataReveiver* Receiver() const { return mReceiver.get(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Awake() override;
    KWO_SCENE_FIELDS(QRCodeReceiveDataPageScript, platform::Component, CameraSprite, ProgressText,
        PieceMarksImage, CancelButton)

private:
    CorRunner MainCoR();
    void NewReceiver();
    void ShowProgress();
    void FitPreview();

    OwnedScheduler mCors;
    std::unique_ptr<QRCodeDataReveiver> mReceiver;
    // What the marks show now: pieces in, of how many (redrawn on change).
    int mShownPieces = -1;
    size_t mShownCount = 0;
    platform::Connection mCancelConnection;
};

} // namespace kwo
