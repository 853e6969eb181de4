#include "app/scene/ScannerPagesBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/MeshGraphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "render/SpriteScript.h"
#include "screens/devices/NewDevicePageScript.h"
#include "screens/devices/QRCodeScannerPageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {
// Comes to 144 units, enough height for the scan hint to wrap onto a second line.
constexpr float kHintHeight = 2.f * 56.f + 32.f;
// Shows wherever the camera sprite does not cover the preview area, and before there is a picture.
constexpr platform::Color kPreviewBackground{0.11f, 0.12f, 0.14f, 1.f};
} // namespace

Ref<GameObject> BuildNewDevicePage(Ref<GameObject> parent)
{
    const page_frame::DevicePage form
        = page_frame::CreateDevicePage(parent, std::string(page_names::NewDevicePage), false);
    form.AddScript<NewDevicePageScript>();
    return form.mPage;
}

// The page passed in is the template itself, not a copy, and it may still be inactive here: it is
// just stored for the script.
Ref<GameObject> BuildQRCodeScannerPage(Ref<GameObject> parent, Ref<GameObject> newDevicePage)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::QRCodeScannerPage));

    // The camera picture fills the room between the header and the button
    // bar; a picture wider than that room is cut at its sides.
    platform::Image* preview = widgets::CreateImage(page, "Preview", kPreviewBackground);
    // The upper inset is the header's height and the lower one the button bar's, with no margins,
    // so the picture reaches the page's side edges.
    widgets::Stretch(*preview->Rect(), 0.f, page_frame::ButtonBarHeight(), 0.f, theme::kHeaderHeight);
    Ref<GameObject> area(&preview->GetGameObject());
    // Clips the children of this area, so the sprite must stay beneath it in the tree or a wide
    // picture would spill over the page.
    area->AddComponent<platform::RectMask2D>();
    // The sprite sits at the middle of the room; the camera start sizes
    // and turns it.
    Ref<GameObject> spriteObj = widgets::CreateUiObject("CameraSprite", area);
    auto& spriteRect = widgets::RectOf(spriteObj);
    // Both anchors at the centre keep the sprite in the middle when the phone is turned, and the
    // zero size leaves its dimensions to the sprite.
    spriteRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    spriteRect.SetSizeDelta({0.f, 0.f});
    spriteRect.SetAnchoredPosition({0.f, 0.f});
    spriteObj->AddComponent<platform::MeshGraphic>();
    auto* sprite = spriteObj->AddComponent<SpriteScript>();

    platform::Text* hint = widgets::CreateText(area, "Hint", "IDS_ScanHint", theme::kBodySize,
        platform::Color::White(), platform::TextAnchor::MiddleCenter);
    hint->SetHorizontalOverflow(platform::HorizontalWrapMode::Wrap);
    auto& hintRect = *hint->Rect();
    hintRect.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    hintRect.SetPivot({0.5f, 0.f});
    hintRect.SetSizeDelta({-2.f * theme::kMargin, kHintHeight});
    // The hint is a child of the preview area, whose lower edge already lies on top of the button
    // bar. One spacing is therefore enough here; adding the bar's height would count it twice.
    hintRect.SetAnchoredPosition({0.f, theme::kSpacing});
    // Lets touches pass through the text, which is there to be read.
    hint->SetRaycastTarget(false);

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* cancel = widgets::CreateSecondaryButton(bar, "CancelButton", "IDS_Cancel");
    page_frame::LayOutButtonBar({cancel});

    // The script is added last, once the objects it refers to exist.
    auto* script = page->AddComponent<QRCodeScannerPageScript>();
    script->NewDevicePage = newDevicePage;
    script->CameraSprite = sprite;
    script->CancelButton = cancel;
    return page;
}

} // namespace kwo
