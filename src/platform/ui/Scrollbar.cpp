/*
 * Keeps a value and a handle size, both from 0 to 1, and turns them into the handle's anchors
 * within its parent. Pointer input takes the reverse path: ValueAt converts a canvas point into a
 * value, and SetValue clamps it, places the handle and emits. A press must come before a drag,
 * because it sets the grab offset that ValueAt subtracts.
 */
#include "platform/ui/Scrollbar.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

RectTransform* Scrollbar::HandleRect() const
{
    return dynamic_cast<RectTransform*>(mHandle.Get());
}
void Scrollbar::SetHandleRect(RectTransform* rt)
{
    mHandle = Ref<Component>(rt);
    PlaceHandle();
}

// Lets a scroll view report its position without the signal coming back to it.
void Scrollbar::SetValueWithoutNotify(float v)
{
    mValue = std::clamp(v, 0.f, 1.f);
    PlaceHandle();
}

void Scrollbar::SetValue(float v)
{
    v = std::clamp(v, 0.f, 1.f);
    if (v == mValue)
        return;
    SetValueWithoutNotify(v);
    mOnValueChanged.Emit(mValue);
}

void Scrollbar::SetSize(float s)
{
    mSize = std::clamp(s, 0.f, 1.f);
    PlaceHandle();
}

void Scrollbar::PlaceHandle()
{
    RectTransform* h = HandleRect();
    if (!h)
        return;
    // The handle slides over the track left free by its size: value 0.5 with size 0.2 gives
    // anchors from 0.4 to 0.6. The zero size delta below makes it fill exactly that span.
    const float lo = mValue * (1.f - mSize);
    h->SetAnchors({0.f, lo}, {1.f, lo + mSize});
    h->SetSizeDelta({0.f, 0.f});
    h->SetAnchoredPosition({0.f, 0.f});
}

float Scrollbar::ValueAt(Vector2 canvasPoint) const
{
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (!rt)
        return mValue;
    const Vector3 local = rt->GetTransform().InverseTransformPoint({canvasPoint.x, canvasPoint.y, 0.f});
    const Rect r = rt->GetRect();
    const float travel = r.height * (1.f - mSize);
    // A handle filling the track has nowhere to go, so the value stays as it is.
    if (travel <= 0.f)
        return mValue;
    // Inverts PlaceHandle by the handle's centre. On a track 500 high with size 0.2, travel is
    // 400, and a point 300 above the bottom gives (300 - 50) / 400 = 0.625. Points past the ends
    // fall outside 0 to 1, and SetValue clamps them.
    return (local.y - r.y - mGrabOffset - r.height * mSize * 0.5f) / travel;
}

void Scrollbar::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    if (!IsInteractable())
        return;
    // Cleared first, so a press on the bare track centres the handle on the pointer.
    mGrabOffset = 0.f;
    RectTransform* h = HandleRect();
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (h && rt) {
        const Vector3 local
            = h->GetTransform().InverseTransformPoint({e.canvasPosition.x, e.canvasPosition.y, 0.f});
        const Rect hr = h->GetRect();
        if (local.y >= hr.y && local.y <= hr.YMax()) {
            // Grabbed the handle: it keeps its place under the finger.
            mGrabOffset = local.y - (hr.y + hr.height * 0.5f);
            return;
        }
    }
    SetValue(ValueAt(e.canvasPosition));
}

void Scrollbar::OnBeginDrag(PointerEventData&) { }

void Scrollbar::OnDrag(PointerEventData& e)
{
    if (IsInteractable())
        SetValue(ValueAt(e.canvasPosition));
}

} // namespace kwo::platform
