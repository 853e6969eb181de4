/*
 * Builds the page that shows the QR code, with a caption strip and a button bar beneath it. The
 * code's rectangle takes the height left between the header and the caption, so it shrinks and
 * grows with the page. The sprite, the caption and the cancel button are then passed to the page
 * script, which drives them.
 */
#include "app/scene/QRCodeSendDataPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/MeshGraphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "render/SpriteScript.h"
#include "screens/devices/QRCodeSendDataPageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

constexpr float kCaptionHeight = 80.f;

} // namespace

Ref<GameObject> BuildQRCodeSendDataPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::QRCodeSendDataPage));
    const float bar = page_frame::ButtonBarHeight();

    // The code is a sprite drawn in the page's place: the page script
    // keeps it square and as large as this rectangle allows.
    Ref<GameObject> code = widgets::CreateUiObject("QRCode", page);
    // The lower inset adds up what lies below the code: the button bar, the 80 of the caption and
    // one spacing. The caption's own position starts from the same bar height, so both must change
    // together.
    widgets::Stretch(widgets::RectOf(code), theme::kMargin, bar + kCaptionHeight + theme::kSpacing,
        theme::kMargin, theme::kHeaderHeight + theme::kMargin);
    code->AddComponent<platform::MeshGraphic>();
    auto* sprite = code->AddComponent<SpriteScript>();

    // The text starts empty because the template knows no piece numbers yet.
    platform::Text* caption = widgets::CreateText(
        page, "PieceText", "", theme::kBodySize, theme::kTextSecondary, platform::TextAnchor::MiddleCenter);
    auto& captionRect = *caption->Rect();
    captionRect.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    captionRect.SetPivot({0.5f, 0.f});
    captionRect.SetSizeDelta({-2.f * theme::kMargin, kCaptionHeight});
    // With the pivot on the lower edge, this y rests the caption directly on top of the button
    // bar.
    captionRect.SetAnchoredPosition({0.f, bar});

    Ref<GameObject> buttons = page_frame::CreateButtonBar(page);
    platform::Button* cancel = widgets::CreateSecondaryButton(buttons, "CancelButton", "IDS_Cancel");
    page_frame::LayOutButtonBar({cancel});

    auto* script = page->AddComponent<QRCodeSendDataPageScript>();
    script->QRCodeSprite = sprite;
    script->PieceText = caption;
    script->CancelButton = cancel;
    return page;
}

} // namespace kwo
