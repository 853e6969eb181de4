#include "app/scene/HeaderBarScript.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/Theme.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

platform::Button* HeaderBarScript::PageBackButton()
{
    auto* pss = PageSwitchScript::MainSwitcher();
    // No back while a slide runs: the page under the finger is changing.
    if (!pss || !pss->IsSwitched())
        return nullptr;
    auto clone = pss->CurrentPageClone();
    if (!clone)
        return nullptr;
    for (auto* button : clone->GetComponentsInChildren<platform::Button>(false)) {
        const std::string& name = button->GetGameObject().Name();
        if ((name == "BackButton" || name == "CancelButton") && button->IsInteractable())
            return button;
    }
    return nullptr;
}

bool HeaderBarScript::GoBack()
{
    auto* button = PageBackButton();
    if (!button)
        return false;
    button->Press();
    return true;
}

void HeaderBarScript::Awake()
{
    if (BackArrow)
        mClickConnection = BackArrow->OnClick().Connect([] { GoBack(); });
}

void HeaderBarScript::ShowArrow(bool shown)
{
    if (!BackArrow || BackArrow->GetGameObject().ActiveSelf() == shown)
        return;
    BackArrow->GetGameObject().SetActive(shown);
    if (Title) {
        platform::RectTransform* rect = Title->Rect();
        const platform::Vector2 offset = rect->OffsetMin();
        rect->SetOffsetMin({shown ? theme::kHeaderHeight : theme::kMargin, offset.y});
    }
}

void HeaderBarScript::LateUpdate()
{
    ShowArrow(PageBackButton() != nullptr);
    if (GetScene().Input().GetKeyDown(platform::Key::Escape))
        GoBack();
}

} // namespace kwo
