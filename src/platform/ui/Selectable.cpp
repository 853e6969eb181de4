#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace kwo::platform {

namespace {
const std::shared_ptr<const ColorBlock>& DefaultColors()
{
    static const auto colors = std::make_shared<const ColorBlock>();
    return colors;
}
} // namespace

Selectable::Selectable()
    : mColors(DefaultColors())
{
}

void Selectable::SetColors(const ColorBlock& c)
{
    if (*mColors == c)
        return;
    mColors = std::make_shared<const ColorBlock>(c);
    // The state shown now takes its colour from the new set at once (a row
    // selected from code is seen selected without a touch on it).
    mShownValid = false;
    if (IsActiveAndEnabled())
        ApplyState(false);
}

void Selectable::Awake()
{
    if (!mTargetGraphic)
        if (auto* g = GetGameObject().GetComponent<Graphic>())
            mTargetGraphic = Ref<Component>(g);
}

Graphic* Selectable::TargetGraphic() const
{
    return dynamic_cast<Graphic*>(mTargetGraphic.Get());
}

void Selectable::SetTargetGraphic(Graphic* g)
{
    mTargetGraphic = Ref<Component>(g);
    mShownValid = false;
    SetPassResting(kPassUpdate, false);
}

bool Selectable::IsInteractable() const
{
    return mInteractable && IsActiveAndEnabled();
}

void Selectable::SetInteractable(bool v)
{
    if (v == mInteractable)
        return;
    mInteractable = v;
    // The control hears first, so it can end its own work quietly before
    // it loses the selection.
    OnInteractableChanged();
    if (!v) {
        mPressed = false;
        if (mSelected)
            if (EventSystem* es = EventSystem::Current();
                es && es->SelectedGameObject().Get() == &GetGameObject())
                es->SetSelectedGameObject({});
    }
    ApplyState(false);
}

SelectionState Selectable::CurrentState() const
{
    if (!mInteractable)
        return SelectionState::Disabled;
    if (mPressed)
        return SelectionState::Pressed;
    if (mSelected)
        return SelectionState::Selected;
    if (mHovered)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select()
{
    if (EventSystem* es = EventSystem::Current())
        es->SetSelectedGameObject(Ref<GameObject>(&GetGameObject()));
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    mHovered = true;
    ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData&)
{
    mHovered = false;
    ApplyState(false);
}

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!IsInteractable())
        return;
    mPressed = true;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData&)
{
    mPressed = false;
    ApplyState(false);
}

void Selectable::OnSelect()
{
    mSelected = true;
    ApplyState(false);
}

void Selectable::OnDeselect()
{
    mSelected = false;
    ApplyState(false);
}

void Selectable::OnEnable()
{
    ApplyState(true);
    // Shown at once: a list of a thousand buttons needs no frame pass.
    if (mShownValid && !KeepsUpdating())
        SetPassResting(kPassUpdate, true);
}

void Selectable::OnDisable()
{
    mHovered = false;
    mPressed = false;
    if (mSelected)
        if (EventSystem* es = EventSystem::Current();
            es && es->SelectedGameObject().Get() == &GetGameObject())
            es->SetSelectedGameObject({});
    mSelected = false;
    ApplyState(true);
}

void Selectable::Update()
{
    ApplyState(false);
    // Every change of state shows itself at once; the frame pass only
    // catches a target graphic that was missing. Types with per-frame work
    // of their own keep the pass.
    if (mShownValid && !KeepsUpdating())
        SetPassResting(kPassUpdate, true);
}

void Selectable::ApplyState(bool instant)
{
    const SelectionState s = CurrentState();
    if (mShownValid && s == mShown)
        return;
    Graphic* g = TargetGraphic();
    if (!g)
        return;
    Color c = mColors->normalColor;
    switch (s) {
    case SelectionState::Normal:
        break;
    case SelectionState::Highlighted:
        c = mColors->highlightedColor;
        break;
    case SelectionState::Pressed:
        c = mColors->pressedColor;
        break;
    case SelectionState::Selected:
        c = mColors->selectedColor;
        break;
    case SelectionState::Disabled:
        c = mColors->disabledColor;
        break;
    }
    g->CrossFadeColor(c * mColors->colorMultiplier, instant ? 0.f : mColors->fadeDuration);
    mShown = s;
    mShownValid = true;
}

} // namespace kwo::platform
