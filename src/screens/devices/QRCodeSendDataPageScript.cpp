#include "screens/devices/QRCodeSendDataPageScript.h"

#include "i18n/InternationalizationScript.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "render/SpriteScript.h"
#include "session/MainScript.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSecondsRealTime.h"
#include "transfer/QRCodeDataSender.h"
#include "ui/Messages.h"
#include "ui/PageSwitchScript.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

namespace kwo {

using platform::Ref;

namespace {

// A texture counts its rows from the bottom, the writer's picture from the top.
std::shared_ptr<platform::Texture2D> TextureOf(const platform::RgbaImage& image)
{
    auto texture = platform::Texture2D::Create(image.mWidth, image.mHeight);
    // Point filtering keeps the modules' edges sharp however large the code shows.
    texture->SetFilter(platform::FilterMode::Point);
    auto raw = texture->RawData();
    const size_t rowBytes = static_cast<size_t>(image.mWidth) * 4;
    if (raw.size() != rowBytes * static_cast<size_t>(image.mHeight))
        return texture;
    for (int y = 0; y < image.mHeight; ++y)
        std::memcpy(
            raw.data() + static_cast<size_t>(image.mHeight - 1 - y) * rowBytes, image.Row(y), rowBytes);
    texture->Apply();
    return texture;
}

} // namespace

QRCodeSendDataPageScript::QRCodeSendDataPageScript() = default;

std::string QRCodeSendDataPageScript::PieceCaption(size_t index, size_t count)
{
    return InternationalizationScript::FormatGlobalText(
        "QrPiece", "Teil {0} von {1}", {std::to_string(index + 1), std::to_string(count)});
}

void QRCodeSendDataPageScript::RegisterMessages(platform::MessageTable<QRCodeSendDataPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &QRCodeSendDataPageScript::OnPageSwitchAwake);
}

void QRCodeSendDataPageScript::Awake()
{
    if (CancelButton)
        mCancelConnection = platform::ConnectTo(CancelButton->OnClick(), Ref<QRCodeSendDataPageScript>(this),
            &QRCodeSendDataPageScript::OnCancelButton);
}

void QRCodeSendDataPageScript::Start()
{
    // Init draws the first code while the page may still be asleep, before
    // the sprite has its renderer; now every part is awake.
    ShowCode(std::shared_ptr<platform::Texture2D>(mCodeTexture));
}

void QRCodeSendDataPageScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
    FitSprite();
}

void QRCodeSendDataPageScript::FitSprite()
{
    // The code takes the whole side of its place, turned phone or not;
    // point filtering keeps the modules sharp at any size.
    auto* rect
        = QRCodeSprite ? QRCodeSprite->GetGameObject().GetComponent<platform::RectTransform>() : nullptr;
    if (!rect)
        return;
    const platform::Vector2 size = rect->RectSize();
    const float side = std::max(0.f, std::min(size.x, size.y));
    if (side == mSpriteSide)
        return;
    mSpriteSide = side;
    QRCodeSprite->LockWidthAndHeightFlag = true;
    QRCodeSprite->Width = side;
    QRCodeSprite->Height = side;
    QRCodeSprite->Apply();
}

void QRCodeSendDataPageScript::OnDestroy()
{
    mCancelConnection.Disconnect();
    mCors->Dispose();
    ShowCode(nullptr);
}

void QRCodeSendDataPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (pss)
        pss->AddActivatePageCallback(this, &QRCodeSendDataPageScript::OnPageActive);
}

void QRCodeSendDataPageScript::OnPageActive(PageSwitchScript&)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);
}

void QRCodeSendDataPageScript::Init(std::string qrCodeData)
{
    mCors->StartCoroutine(CoroutineBody::Bind(
        Ref<QRCodeSendDataPageScript>(this), &QRCodeSendDataPageScript::MainCoR, std::move(qrCodeData)));
}

void QRCodeSendDataPageScript::OnCancelButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

void QRCodeSendDataPageScript::ShowCode(std::shared_ptr<platform::Texture2D> texture)
{
    // The page holds the only owner besides the picture: dropping both
    // destroys the texture (and the renderer's copy of it).
    mCodeTexture = std::move(texture);
    if (!QRCodeSprite)
        return;
    auto* renderer = QRCodeSprite->GetRenderer();
    if (renderer)
        renderer->GetMaterial().SetMainTexture(mCodeTexture);
    // Nothing shows while there is no code.
    QRCodeSprite->SetVisible(mCodeTexture != nullptr);
    if (!mCodeTexture)
        return;
    QRCodeSprite->TexWidth = mCodeTexture->Width();
    QRCodeSprite->TexHeight = mCodeTexture->Height();
    QRCodeSprite->Apply();
}

CorRunner QRCodeSendDataPageScript::MainCoR(const std::string& qrCodeData)
{
    std::optional<QRCodeDataSender> sender;
    try {
        sender.emplace(mcQRCodeWidth, qrCodeData);
    } catch (const std::exception&) {
        // Nothing that could be sent: the page stays without a code.
        co_return;
    }
    for (;;) {
        const size_t index = sender->CurrentIndex();
        ShowCode(TextureOf(sender->Send()));
        if (PieceText)
            PieceText->SetText(PieceCaption(index, sender->PieceCount()));
        co_yield std::make_shared<YIWaitForSecondsRealTime>(mcPieceSeconds);
        ShowCode(nullptr);
    }
}

} // namespace kwo
