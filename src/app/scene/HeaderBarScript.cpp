/*
 * Each frame, LateUpdate asks PageBackButton for the current page's way back and shows or hides
 * the arrow to match. The arrow's click and the Escape key both end in GoBack, which asks again
 * and presses the button it gets. The candidate buttons are cached between frames, but whether one
 * can be used is checked on each call.
 */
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
    // searched again only when its tree changed, not every frame.
    struct Found {
        platform::Ref<platform::GameObject> page;
        uint64_t version = 0;
        std::vector<platform::Ref<platform::Button>> candidates;
    };
    // Static like the method, so one cache serves all callers; its empty page makes the first call
    // search.
    static Found found;
    const uint64_t version = clone->GetScene().HierarchyVersion();
    if (found.page != clone || found.version != version) {
        found.page = clone;
        found.version = version;
        found.candidates.clear();
        // Inactive buttons are collected too (true), since a dialog's button may be shown later;
        // the loop below passes over the unusable ones.
        for (auto* button : clone->GetComponentsInChildren<platform::Button>(true)) {
            const std::string& name = button->GetGameObject().Name();
            if (name == "BackButton" || name == "CancelButton")
                found.candidates.emplace_back(button);
        }
    }
    // Search order decides when several are usable.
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
