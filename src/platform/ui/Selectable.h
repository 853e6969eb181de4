// The base of the controls a user operates (button, toggle, input field,
// scrollbar): the interactable switch, hover/press/selection state, and the
// colour tint of the target graphic for the current state. A control that
// is not interactable ignores pointer and keyboard input and shows the
// disabled colour; turning it off while selected drops the selection.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/SceneFields.h"
#include "platform/ui/ColorBlock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/PointerEvents.h"

#include <memory>

namespace kwo::platform {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler {
public:
    bool Interactable() const { return mInteractable; }
    void SetInteractable(bool v);
    // Interactable, enabled and on an active object.
    bool IsInteractable() const;
    const ColorBlock& Colors() const { return *mColors; }
    void SetColors(const ColorBlock& c);
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    SelectionState CurrentState() const;
    bool IsPointerInside() const { return mHovered; }
    bool IsPressed() const { return mPressed; }
    bool IsSelected() const { return mSelected; }
    // Makes this the event system's selected object (focus).
    void Select();
    // Whether Tab stops here (a scrollbar is operated by pointer only).
    virtual bool TakesTabFocus() const { return true; }

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    KWO_SCENE_FIELDS(Selectable, Component, mInteractable, mColors, mTargetGraphic)

protected:
    Selectable();
    // Brings the tint in line with the state; `instant` skips the fade.
    void ApplyState(bool instant);
    virtual void OnInteractableChanged() { }
    // True for a type whose Update does more than show the state.
    virtual bool KeepsUpdating() const { return false; }

private:
    bool mInteractable = true;
    // Shared by copies: the rows of a list have one colour set between them.
    std::shared_ptr<const ColorBlock> mColors;
    Ref<Component> mTargetGraphic;
    bool mHovered = false;
    bool mPressed = false;
    bool mSelected = false;
    SelectionState mShown = SelectionState::Normal;
    bool mShownValid = false;
};

} // namespace kwo::platform
