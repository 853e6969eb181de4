// The pointer and keyboard callbacks that the event system delivers to UI
// components. A component takes part by deriving from the interfaces it
// needs; the event system gives each event to the nearest object, from the
// one under the pointer up through its parents, that has an enabled
// component with that interface.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace kwo::platform {

struct PointerEventData {
    // Finger id; the mouse is finger 0.
    int pointerId = 0;
    // Screen pixels, origin bottom left (as Input reports them).
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    // The same positions in canvas units of the canvas hit.
    Vector2 canvasPosition;
    Vector2 canvasDelta;
    float canvasScale = 1.f;
    Vector2 scrollDelta;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    // False once the press turned into a drag: the release is no click.
    bool eligibleForClick = false;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& /*e*/) { }
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData& /*e*/) { }
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};
// Enter/Return pressed while the object is selected.
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

// The nearest object from `go` up through its parents with an enabled
// component of interface I, and that component.
template <class I> I* FindHandler(GameObject* go, GameObject** owner = nullptr)
{
    for (; go; go = go->Parent()) {
        if (go->IsBeingDestroyed())
            return nullptr;
        for (Component* c : go->AllComponents())
            if (auto* h = dynamic_cast<I*>(c); h && c->IsActiveAndEnabled()) {
                if (owner)
                    *owner = go;
                return h;
            }
    }
    return nullptr;
}

} // namespace kwo::platform
