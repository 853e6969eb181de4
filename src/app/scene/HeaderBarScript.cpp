#include "app/scene/HeaderBarScript.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/PageSwitchScript.h"
#include "ui/Theme.h"

#include <vector>

namespace kwo {

namespace {

// Buttons do not hold buttons (a press reaches one of them): the search
// stops at each, so a list's rows are looked at but not their labels.
void CollectBackButtons(platform::GameObject& go, std::vector<platform::Ref<platform::Button>>& out)
{
    if (auto* button = go.GetComponent<platform::Button>()) {
        const std::string& name = go.Name();
        if (name == "BackButton" || name == "CancelButton")
            out.emplace_back(button);
        return;
    }
    const auto& children = go.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
        platform::GameObject::PrefetchChildren(children, i);
        CollectBackButtons(children[i]->GetGameObject(), out);
    }
}

} // namespace

platform::Button* HeaderBarScript::PageBackButton()
{
    auto* pss = PageSwitchScript::MainSwitcher();
    // No back while a slide runs: the page under the finger is changing.
    if (!pss || !pss->IsSwitched())
        return nullptr;
    auto clone = pss->CurrentPageClone();
    if (!clone)
        return nullptr;
    // Asked every frame: the page (maybe a list of thousands of rows) is
    // searched again only when its tree changed, not every frame. The
    // result is the app's own: two apps in one process show different pages.
    Found& found = msFound.Value();
    const uint64_t version = clone->GetScene().HierarchyVersion();
    if (found.page != clone || found.version != version) {
        found.page = clone;
        found.version = version;
        found.candidates.clear();
        CollectBackButtons(*clone, found.candidates);
    }
    for (const auto& button : found.candidates)
        if (button && button->IsInteractable())
            return button.Get();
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
    // Called every frame, so the title is moved just when the arrow's state changes.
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
