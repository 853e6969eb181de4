#include "screens/devices/QRCodeReceiveDataPageScript.h"

#include "platform/render/CameraTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "render/SpriteScript.h"
#include "screens/devices/PieceMarks.h"
#include "session/DeviceListManagerScript.h"
#include "session/MainScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIStartCoroutine.h"
#include "tasks/YIWaitForSecondsRealTime.h"
#include "transfer/InitCamera.h"
#include "transfer/QRCodeDataReveiver.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kwo {

using platform::Ref;

QRCodeReceiveDataPageScript::QRCodeReceiveDataPageScript() = default;
QRCodeReceiveDataPageScript::~QRCodeReceiveDataPageScript() = default;

void QRCodeReceiveDataPageScript::RegisterMessages(platform::MessageTable<QRCodeReceiveDataPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &QRCodeReceiveDataPageScript::OnPageSwitchAwake);
}

void QRCodeReceiveDataPageScript::Awake()
{
    if (CancelButton)
        mCancelConnection = platform::ConnectTo(CancelButton->OnClick(),
            Ref<QRCodeReceiveDataPageScript>(this), &QRCodeReceiveDataPageScript::OnCancelButton);
    if (PieceMarksImage)
        PieceMarksImage->GetGameObject().SetActive(false);
}

void QRCodeReceiveDataPageScript::Start()
{
    mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<QRCodeReceiveDataPageScript>(this), &QRCodeReceiveDataPageScript::MainCoR));
}

void QRCodeReceiveDataPageScript::Update()
{
    // The coroutine steps first, so a rotation it gives the preview in this frame is already
    // fitted by the call that follows.
    mCors->Update(UpdateType::NORMAL);
    FitPreview();
}

void QRCodeReceiveDataPageScript::FitPreview()
{
    // The camera sizes its picture for a whole screen; on the page it is
    // scaled down to fit its place, turned or not.
    if (!CameraSprite || CameraSprite->Width <= 0.f || CameraSprite->Height <= 0.f)
        return;
    auto& transform = CameraSprite->GetGameObject().GetTransform();
    auto* rect = CameraSprite->GetGameObject().GetComponent<platform::RectTransform>();
    auto* area = rect ? rect->ParentRect() : nullptr;
    if (!area)
        return;
    const platform::Vector2 room = area->RectSize();
    const float turn = transform.LocalEulerAngles().z * std::numbers::pi_v<float> / 180.f;
    // The sine is 0 at 0 and 180 degrees and 1 or -1 at 90 and 270, so the 0.5 threshold separates
    // upright from sideways without needing an exact angle. Sideways, width and height change
    // places.
    const bool onItsSide = std::abs(std::sin(turn)) > 0.5f;
    const float w = onItsSide ? CameraSprite->Height : CameraSprite->Width;
    const float h = onItsSide ? CameraSprite->Width : CameraSprite->Height;
    // The smaller ratio wins, so the picture fits both ways and keeps its shape. A 640 x 480
    // picture on its side in a place of 240 x 400 has w = 480 and h = 640; min(0.5, 0.625) gives
    // 0.5, and it shows 240 wide and 320 high.
    const float scale = std::min(room.x / w, room.y / h);
    if (transform.LocalScale().x != scale)
        transform.SetLocalScale({scale, scale, 1.f});
}

void QRCodeReceiveDataPageScript::OnDestroy()
{
    mCancelConnection.Disconnect();
    InitCamera::Dispose();
    mCors->Dispose();
}

void QRCodeReceiveDataPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &QRCodeReceiveDataPageScript::OnPageActive);
}

void QRCodeReceiveDataPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
    // ShowProgress does nothing without a receiver, so the text gets its first value here while
    // the camera is still opening.
    if (ProgressText)
        ProgressText->SetText("0%");
}

void QRCodeReceiveDataPageScript::OnCancelButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void QRCodeReceiveDataPageScript::NewReceiver()
{
    // Replacing the receiver drops the pieces gathered so far; showing progress at once takes the
    // old percentage and marks off the screen instead of leaving them until the next frame.
    mReceiver = std::make_unique<QRCodeDataReveiver>();
    ShowProgress();
}

void QRCodeReceiveDataPageScript::ShowProgress()
{
    if (!mReceiver)
        return;
    if (ProgressText)
        ProgressText->SetText(std::to_string(mReceiver->ReceiveProgress()) + "%");
    if (!PieceMarksImage)
        return;
    const auto& pieces = mReceiver->ReceivedPieces();
    const size_t count = pieces ? pieces->size() : 0;
    const int received = mReceiver->ReceivedPieceCount();
    // Both numbers are compared, because a fresh receiver without pieces must clear the old marks:
    // after 3 of 5, the count falls from 5 to 0 and the redraw goes through. The initial -1 in
    // mShownPieces matches no real count, so the first call gets past this check too.
    if (count == mShownCount && received == mShownPieces)
        return;
    mShownCount = count;
    mShownPieces = received;
    PieceMarksImage->SetTexture(pieces ? PieceMarks::Draw(*pieces) : nullptr);
    PieceMarksImage->GetGameObject().SetActive(count > 0);
}

CorRunner QRCodeReceiveDataPageScript::MainCoR()
{
    CameraOpening opening(CameraSprite);
    for (;;) {
        co_yield opening.Open();
        const InitCamera::CameraTexturePtr camera = opening.Texture();
        if (!camera) {
            OnCancelButton();
            co_return;
        }
        NewReceiver();

        for (;;) {
            // A frame is offered once more, to the fresh reception that a
            // failed import starts; a one-piece transfer that fails again
            // must not hold the frame for ever.
            bool offeredAgainFlag = false;
            while (camera->DidUpdateThisFrame()) {
                const std::string text
                    = mReceiver->Receive(camera->Pixels(), camera->Width(), camera->Height(), camera->Rows());
                if (!mReceiver->IsReceivedSuccessful()) {
                    ShowProgress();
                    break;
                }
                auto* devices = DeviceListManagerScript::Instance();
                const bool importedFlag = devices && devices->ImportDeviceListFromJson(text);
                mReceiver.reset();
                if (importedFlag) {
                    if (ProgressText)
                        ProgressText->SetText("100%");
                    if (CancelButton)
                        CancelButton->SetInteractable(false);
                    co_yield std::make_shared<YIWaitForSecondsRealTime>(mcSuccessSeconds);
                    OnCancelButton();
                    co_return;
                }
                NewReceiver();
                if (offeredAgainFlag)
                    break;
                offeredAgainFlag = true;
            }
            // Turned: the camera opens anew and reception starts from zero.
            if (opening.Turned())
                break;
            co_yield nullptr;
        }
    }
}

} // namespace kwo
