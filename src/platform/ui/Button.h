// A push button: a click (pointer pressed and released on it, or Enter while
// it is selected) emits OnClick and sends the message set with
// SetClickMessage to its target objects, with the button's object as the
// argument. A button that is not interactable does neither.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Signal.h"

#include <string>
#include <string_view>
#include <vector>

namespace kwo::platform {

class Button : public Behaviour<Button, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    Button() = default;

    Signal<>& OnClick() { return mOnClick; }
    // Each click sends `message` (argument: Ref<GameObject> of the button)
    // to every target, in order; a target without a handler ignores it.
    void AddMessageTarget(Ref<GameObject> target, std::string_view message);
    void ClearMessageTargets() { mTargets.clear(); }

    // Clicks as the user would (nothing when not interactable).
    void Press();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override { Press(); }

    KWO_SCENE_FIELDS(Button, Selectable, mTargets)

private:
    struct Target {
        Ref<GameObject> object;
        std::string message;
        void VisitRefs(RefVisitor& v) { v(object); }
    };
    Signal<> mOnClick;
    std::vector<Target> mTargets;
};

} // namespace kwo::platform
