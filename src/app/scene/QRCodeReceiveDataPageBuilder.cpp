/*
 * Builds the receive page from the bottom edge upwards: button bar, piece marks, percentage, hint,
 * and the camera area in whatever height remains below the header. The strips have fixed heights,
 * so a change of page height is taken up by the camera area alone. The controls are made first and
 * then handed to the page script, which fills them while the page is in use.
 */
#include "app/scene/QRCodeReceiveDataPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshGraphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "render/SpriteScript.h"
#include "screens/devices/QRCodeReceiveDataPageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

constexpr int kProgressTextSize = 96;
constexpr float kProgressHeight = 140.f;
constexpr float kMarksHeight = 96.f;
// Two lines: the hint wraps in portrait.
constexpr float kHintHeight = 96.f;

// A strip across the page, `height` tall, its lower edge `bottom` above
// the page's lower edge.
void BottomStrip(platform::RectTransform& rt, float height, float bottom)
{
    // Anchored to both lower corners, the strip follows the page's width; the negative size delta
    // takes one margin off each side, and the pivot at the bottom makes the y position its lower
    // edge.
    rt.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    rt.SetPivot({0.5f, 0.f});
    rt.SetSizeDelta({-2.f * theme::kMargin, height});
    rt.SetAnchoredPosition({0.f, bottom});
}

} // namespace

Ref<GameObject> BuildQRCodeReceiveDataPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::QRCodeReceiveDataPage));
    const float bar = page_frame::ButtonBarHeight();
    // Each strip starts where the one below it ends. Measured from the top of the button bar, the
    // marks start at 0, the percentage at 96, the hint at 236, and the camera area at 332 plus the
    // spacing. A new strip has to be added to this chain, or its neighbours overlap.
    const float marksBottom = bar;
    const float progressBottom = marksBottom + kMarksHeight;
    const float hintBottom = progressBottom + kProgressHeight;
    const float areaBottom = hintBottom + kHintHeight + theme::kSpacing;

    // The camera picture: dark behind it, clipped to its place; the page
    // script scales the sprite to fit whatever size the camera gives.
    platform::Image* area = widgets::CreateImage(page, "CameraArea", theme::kText);
    area->SetRaycastTarget(false);
    // The insets run left, bottom, right, top; the top one clears the shared header bar as well as
    // the margin.
    widgets::Stretch(
        *area->Rect(), theme::kMargin, areaBottom, theme::kMargin, theme::kHeaderHeight + theme::kMargin);
    const Ref<GameObject> areaObject(&area->GetGameObject());
    // The mask clips what lies beneath it in the tree, so the preview has to be a child of this
    // area.
    areaObject->AddComponent<platform::RectMask2D>();
    Ref<GameObject> preview = widgets::CreateUiObject("CameraPreview", areaObject);
    // The preview starts without a size of its own; its visible size comes from the sprite's
    // scale.
    widgets::RectOf(preview).SetSizeDelta({0.f, 0.f});
    preview->AddComponent<platform::MeshGraphic>();
    auto* sprite = preview->AddComponent<SpriteScript>();

    platform::Text* hint
        = widgets::CreateText(page, "Hint", "Kamera auf den QR-Code des sendenden Telefons halten",
            theme::kLabelSize, theme::kTextSecondary, platform::TextAnchor::MiddleCenter);
    hint->SetHorizontalOverflow(platform::HorizontalWrapMode::Wrap);
    BottomStrip(*hint->Rect(), kHintHeight, hintBottom);

    platform::Text* progress = widgets::CreateText(
        page, "ProgressText", "0%", kProgressTextSize, theme::kPrimary, platform::TextAnchor::MiddleCenter);
    progress->SetStyle(platform::FontStyle::Bold);
    BottomStrip(*progress->Rect(), kProgressHeight, progressBottom);

    platform::Image* marks = widgets::CreateImage(page, "PieceMarks", platform::Color::White());
    marks->SetPreserveAspect(true);
    marks->SetRaycastTarget(false);
    // The marks are 80 tall and raised by 8, which centres them in their strip of 96 with 8 free
    // above and below.
    BottomStrip(*marks->Rect(), kMarksHeight - 16.f, marksBottom + 8.f);

    Ref<GameObject> buttons = page_frame::CreateButtonBar(page);
    platform::Button* cancel = widgets::CreateSecondaryButton(buttons, "CancelButton", "Abbrechen");
    page_frame::LayOutButtonBar({cancel});

    // The script goes onto the template itself, and its references point at objects inside the
    // same page.
    auto* script = page->AddComponent<QRCodeReceiveDataPageScript>();
    script->CameraSprite = sprite;
    script->ProgressText = progress;
    script->PieceMarksImage = marks;
    script->CancelButton = cancel;
    return page;
}

} // namespace kwo
