// A vertical scrollbar: a handle inside a track, Value 0 (bottom) to 1
// (top), Size the handle's share of the track. Dragging the handle or
// pressing the track changes the value and emits OnValueChanged; a scroll
// view drives it both ways.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/Forward.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Signal.h"

namespace kwo::platform {

class Scrollbar : public Behaviour<Scrollbar, Selectable>, public IDragHandler, public LayoutController {
public:
    Scrollbar() = default;

    float Value() const { return mValue; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float Size() const { return mSize; }
    void SetSize(float s);
    Signal<float>& OnValueChanged() { return mOnValueChanged; }
    RectTransform* HandleRect() const;
    void SetHandleRect(RectTransform* rt);

    bool TakesTabFocus() const override { return false; }
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void LayoutBeforeChildren() override { PlaceHandle(); }
    KWO_SCENE_FIELDS(Scrollbar, Selectable, mValue, mSize, mHandle)

private:
    void PlaceHandle();
    float ValueAt(Vector2 canvasPoint) const;

    float mValue = 1.f;
    float mSize = 0.2f;
    Signal<float> mOnValueChanged;
    Ref<Component> mHandle;
    float mGrabOffset = 0.f;
};

} // namespace kwo::platform
