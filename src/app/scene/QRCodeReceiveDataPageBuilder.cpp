#include "app/scene/QRCodeReceiveDataPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "app/scene/ReceivePageLayoutScript.h"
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
} // namespace

Ref<GameObject> BuildQRCodeReceiveDataPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::QRCodeReceiveDataPage));
    // The camera picture: dark behind it, clipped to its place; the page
    // script scales the sprite to fit whatever size the camera gives. Where
    // it and the texts below stand is the layout script's (by the page's
    // shape).
    platform::Image* area = widgets::CreateImage(page, "CameraArea", theme::kText);
    area->SetRaycastTarget(false);
    const Ref<GameObject> areaObject(&area->GetGameObject());
    areaObject->AddComponent<platform::RectMask2D>();
    Ref<GameObject> preview = widgets::CreateUiObject("CameraPreview", areaObject);
    widgets::RectOf(preview).SetSizeDelta({0.f, 0.f});
    preview->AddComponent<platform::MeshGraphic>();
    auto* sprite = preview->AddComponent<SpriteScript>();

    platform::Text* hint = widgets::CreateText(page, "Hint", "IDS_ReceiveHint", theme::kLabelSize,
        theme::kTextSecondary, platform::TextAnchor::MiddleCenter);
    hint->SetHorizontalOverflow(platform::HorizontalWrapMode::Wrap);

    platform::Text* progress = widgets::CreateText(
        page, "ProgressText", "0%", kProgressTextSize, theme::kPrimary, platform::TextAnchor::MiddleCenter);
    progress->SetStyle(platform::FontStyle::Bold);

    platform::Image* marks = widgets::CreateImage(page, "PieceMarks", platform::Color::White());
    marks->SetPreserveAspect(true);
    marks->SetRaycastTarget(false);

    Ref<GameObject> buttons = page_frame::CreateButtonBar(page);
    platform::Button* cancel = widgets::CreateSecondaryButton(buttons, "CancelButton", "IDS_Cancel");
    page_frame::LayOutButtonBar({cancel});

    auto* layout = page->AddComponent<ReceivePageLayoutScript>();
    layout->CameraArea = area->Rect();
    layout->Hint = hint->Rect();
    layout->Progress = progress->Rect();
    layout->Marks = marks->Rect();
    layout->LayOut(false);

    auto* script = page->AddComponent<QRCodeReceiveDataPageScript>();
    script->CameraSprite = sprite;
    script->ProgressText = progress;
    script->PieceMarksImage = marks;
    script->CancelButton = cancel;
    return page;
}

} // namespace kwo
