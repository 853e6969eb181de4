// Turns the scene's input into UI events, once per frame in its Update:
// touches (the mouse's button is finger 0) become pointer down/up/click,
// enter/exit and drag on the topmost control under the finger; the mouse
// hovering without a button gives enter/exit; the wheel scrolls what is
// under the mouse. It keeps the selected object (focus): a press selects
// the control pressed (or nothing), Tab and Shift+Tab move the selection
// through the interactable controls in drawing order, Enter submits the
// selected control, and typed text and editing keys go to it. While a modal
// overlay (ModalScope) shows, the keyboard stays inside it.
//
// One per scene, on a root object; EventSystem::Current() finds it. A press
// that turns into a drag (a list being scrolled) is no click.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Forward.h"
#include "platform/ui/Forward.h"
#include "platform/ui/PointerEvents.h"

#include <vector>

namespace kwo::platform {

// Typed text and editing keys for the selected object (an input field).
class IKeyboardHandler {
public:
    virtual ~IKeyboardHandler() = default;
    virtual void OnKeyboard(const InputState& input) = 0;
};

class EventSystem : public Behaviour<EventSystem> {
public:
    // The event system of the current scene, or null.
    static EventSystem* Current();
    // Makes one on a new root object "EventSystem" when the scene has none.
    static EventSystem* Ensure();

    Ref<GameObject> SelectedGameObject() const { return mSelected; }
    // Deselects the old object (it learns first), then selects the new one.
    void SetSelectedGameObject(Ref<GameObject> go);

    // Distance in reference pixels a finger must move before a press
    // becomes a drag.
    float DragThreshold() const { return mDragThreshold; }
    void SetDragThreshold(float d) { mDragThreshold = d; }

    // The topmost object whose graphic catches pointer events at `screen`
    // (pixels, origin bottom left), and the scale of its canvas.
    Ref<GameObject> RaycastAt(Vector2 screen, float* canvasScale = nullptr) const;
    // The active modal overlay that holds the keyboard (see ModalScope), or null.
    Ref<GameObject> ActiveModal() const;
    // Interactable controls in Tab order; only those of the active modal
    // overlay while one shows.
    std::vector<Selectable*> TabOrder() const;
    // Selects the next (or previous) control in Tab order, and scrolls a
    // list so the control is in view.
    void MoveFocus(bool backwards);

    // Runs the frame's input through the UI; Update calls it once per frame.
    void Process();
    void Update() override { Process(); }
    void OnDisable() override;

private:
    struct Pointer {
        int id = 0;
        PointerEventData data;
    };
    Pointer* FindPointer(int id);
    void PointerBegan(int id, Vector2 pos);
    void PointerMoved(Pointer& p, Vector2 pos);
    void PointerEnded(int id, Vector2 pos, bool canceled);
    void UpdateHover(Pointer& p, Ref<GameObject> hit);
    void ProcessHover();
    void ProcessWheel();
    void ProcessKeyboard();

    Ref<GameObject> mSelected;
    std::vector<Pointer> mPointers;
    Pointer mHover;
    Vector2 mLastMouse{-1.f, -1.f};
    float mDragThreshold = 20.f;
    int64_t mProcessedFrame = -1;
};

} // namespace kwo::platform
