#include "platform/ui/Button.h"

#include "platform/scene/GameObject.h"

namespace kwo::platform {

void Button::AddMessageTarget(Ref<GameObject> target, std::string_view message)
{
    mTargets.push_back({std::move(target), std::string(message)});
}

void Button::Press()
{
    if (!IsInteractable())
        return;
    // Listeners may destroy this button: everything needed afterwards is
    // copied first and the button is looked up again through a handle.
    Ref<GameObject> self(&GetGameObject());
    const std::vector<Target> targets = mTargets;
    mOnClick.Emit();
    for (const auto& t : targets)
        if (GameObject* go = t.object.Get())
            go->SendMessage(t.message, self);
}

void Button::OnPointerClick(PointerEventData&)
{
    Press();
}

} // namespace kwo::platform
