#include "screens/devices/QRCodeScannerPageScript.h"

#include "platform/qr/QrReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "session/MainScript.h"
#include "store/Device.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIStartCoroutine.h"
#include "transfer/InitCamera.h"
#include "transfer/NewDeviceCreator.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

QRCodeScannerPageScript::QRCodeScannerPageScript() = default;

void QRCodeScannerPageScript::RegisterMessages(platform::MessageTable<QRCodeScannerPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &QRCodeScannerPageScript::OnPageSwitchAwake);
}

void QRCodeScannerPageScript::Awake()
{
    if (CancelButton)
        mCancelConnection = platform::ConnectTo(CancelButton->OnClick(), Ref<QRCodeScannerPageScript>(this),
            &QRCodeScannerPageScript::OnCancelButton);
}

void QRCodeScannerPageScript::Start()
{
    mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<QRCodeScannerPageScript>(this), &QRCodeScannerPageScript::MainCoR));
}

void QRCodeScannerPageScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void QRCodeScannerPageScript::OnDestroy()
{
    mCancelConnection.Disconnect();
    InitCamera::Dispose();
    // The destructor disposes the same scheduler once more, so Dispose must accept repeated calls.
    mCors->Dispose();
}

void QRCodeScannerPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &QRCodeScannerPageScript::OnPageActive);
}

void QRCodeScannerPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
}

void QRCodeScannerPageScript::OnCancelButton()
{
    // The slot is static and outlives the page, so it is emptied even when there is no main
    // switcher to go back with.
    msNewDevice = nullptr;
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

CorRunner QRCodeScannerPageScript::MainCoR()
{
    const platform::QrReader reader;
    CameraOpening opening(CameraSprite);
    for (;;) {
        co_yield opening.Open();
        const InitCamera::CameraTexturePtr texture = opening.Texture();
        if (!texture) {
            OnCancelButton();
            co_return;
        }
        while (!opening.Turned()) {
            if (texture->DidUpdateThisFrame()) {
                ++mDecodedFrameCount;
                try {
                    // The texture's own bytes, read where they lie.
                    const std::optional<std::string> text = reader.Read(
                        texture->Pixels(), texture->Width(), texture->Height(), texture->Rows());
                    if (text) {
                        msNewDevice = NewDeviceCreator::Create(*text);
                        if (msNewDevice.Value()) {
                            if (auto* pss = PageSwitchScript::MainSwitcher())
                                pss->SwitchAndRemove(NewDevicePage);
                            co_return;
                        }
                    }
                } catch (...) {
                    // A frame that cannot be read is passed over like one
                    // without a code.
                }
            }
            co_yield nullptr;
        }
    }
}

} // namespace kwo
