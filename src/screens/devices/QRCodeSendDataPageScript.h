// The QR display ("Senden"): shows the text it was given as an endless
// cycle of QR codes, one piece a second of real time, with "Teil i von n"
// under the code so the person holding the phones sees the cycle move.
// Every change of piece draws the code into a new point-filtered texture
// and destroys the one before; the last one goes with the page. A text
// that cannot be sent (empty, or more pieces than a chunk can count)
// leaves the page without a code.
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
#include <vector>

namespace kwo {

class QRCodeSendDataPageScript : public platform::Behaviour<QRCodeSendDataPageScript> {
public:
    // ---- set in the scene ----
    // Where the code shows: a sprite on the page, kept square and as large
    // as the rectangle of its object allows.
    platform::Ref<SpriteScript> QRCodeSprite;
    // "Teil i von n" under the code.
    platform::Ref<platform::Text> PieceText;
    platform::Ref<platform::Button> CancelButton;

    inline static const std::string mcPageHeader = "Senden";
    static constexpr int mcQRCodeWidth = 256;
    static constexpr float mcPieceSeconds = 1.f;
    static std::string PieceCaption(size_t index, size_t count);

    QRCodeSendDataPageScript();

    static void RegisterMessages(platform::MessageTable<QRCodeSendDataPageScript>& t);

    void Init(std::string qrCodeData);
    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void OnCancelButton();

    // The texture of the code shown now (none before the first and after
    // an unsendable text).
    const std::shared_ptr<platform::Texture2D>& CodeTexture() const { return mCodeTexture; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(QRCodeSendDataPageScript, platform::Component, QRCodeSprite, PieceText, CancelButton)

private:
    CorRunner MainCoR(const std::string& qrCodeData);
    void ShowCode(std::shared_ptr<platform::Texture2D> texture);
    void FitSprite();

    OwnedScheduler mCors;
    std::shared_ptr<platform::Texture2D> mCodeTexture;
    // The side the sprite was last given (reference pixels).
    float mSpriteSide = 0.f;
    platform::Connection mCancelConnection;
};

} // namespace kwo
