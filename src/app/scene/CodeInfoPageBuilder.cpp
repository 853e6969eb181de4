#include "app/scene/CodeInfoPageBuilder.h"

#include "app/scene/PageFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "screens/devices/CodeInfoPageScript.h"
#include "session/PageNames.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace kwo {

using platform::GameObject;
using platform::Ref;

namespace {

// The code is read off the screen and typed into the machine: big and bold.
constexpr int kCodeTextSize = 120;
constexpr float kCodeHeight = 220.f;
// Two lines of body text: the longest hint wraps once in portrait.
constexpr float kCodeHintHeight = 2.f * 56.f;

platform::InputField* ShownField(Ref<GameObject> body, const char* name, const char* label)
{
    platform::InputField* field = widgets::CreateLabelledField(body, name, label, "");
    // The page only writes these fields; nothing typed there is read.
    field->SetInteractable(false);
    return field;
}

} // namespace

Ref<GameObject> BuildCodeInfoPage(Ref<GameObject> parent)
{
    Ref<GameObject> page = page_frame::CreatePage(parent, std::string(page_names::CodeInfoPage));
    Ref<GameObject> body = page_frame::CreateBody(page, true);
    platform::InputField* name = ShownField(body, "DeviceName", "IDS_GamingMachine");
    platform::InputField* place = ShownField(body, "PlaceNr", "IDS_Place");

    platform::Text* code = widgets::CreateText(
        body, "Code", "", kCodeTextSize, theme::kPrimary, platform::TextAnchor::MiddleCenter);
    code->SetStyle(platform::FontStyle::Bold);
    code->SetHorizontalOverflow(platform::HorizontalWrapMode::Overflow);
    code->GetGameObject().AddComponent<platform::LayoutElement>()->SetPreferredHeight(kCodeHeight);
    // How long the code is still good for, or why there is none.
    platform::Text* hint = widgets::CreateText(
        body, "CodeHint", "", theme::kBodySize, theme::kTextSecondary, platform::TextAnchor::MiddleCenter);
    hint->SetHorizontalOverflow(platform::HorizontalWrapMode::Wrap);
    hint->GetGameObject().AddComponent<platform::LayoutElement>()->SetPreferredHeight(kCodeHintHeight);

    Ref<GameObject> bar = page_frame::CreateButtonBar(page);
    platform::Button* back = widgets::CreateSecondaryButton(bar, "BackButton", "IDS_Back");
    page_frame::LayOutButtonBar({back});

    auto* script = page->AddComponent<CodeInfoPageScript>();
    script->DeviceName = name;
    script->PlaceNr = place;
    script->Code = code;
    script->CodeHint = hint;
    script->BackButton = back;
    return page;
}

} // namespace kwo
