/*
 * Turns each frame's input into calls on handler components of UI objects. Process handles touches
 * first, then mouse hover, wheel and keyboard. Pointer input goes through RaycastAt to find the
 * topmost graphic, then to a handler found from it, while keys go to the selected object. A touch
 * keeps its press, drag and hover targets in mPointers from PointerBegan to PointerEnded. Since
 * handlers may destroy objects or change that list, targets are kept as Ref handles and pointers
 * are looked up again by id after calls.
 */
#include "platform/ui/EventSystem.h"

#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ModalScope.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

#include <algorithm>

namespace kwo::platform {

namespace {

// Tests the upright box around the corners, edges included, so a rotated rectangle is hit anywhere
// in its bounding box.
bool Inside(const RectTransform& rt, Vector2 p)
{
    const auto c = rt.GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& q : c) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

bool InsideClip(const Rect& clip, Vector2 p)
{
    return p.x >= clip.x && p.x <= clip.XMax() && p.y >= clip.y && p.y <= clip.YMax();
}

// The handle is resolved here, just before the call, so a target destroyed by an earlier handler
// is noticed. Nothing is called when FindHandler returns null.
template <class I, class F> void Deliver(const Ref<GameObject>& target, F&& call)
{
    GameObject* owner = nullptr;
    if (I* h = FindHandler<I>(target.Get(), &owner))
        call(*h);
}

// Walks from `go` up through its parents and returns the nearest object with an active, enabled
// component that passes `has`. A hit on a label inside a button thus resolves to the button when
// the label has no such component. A null start or a walk past the root gives an empty handle.
Ref<GameObject> HandlerOwner(GameObject* go, bool (*has)(Component*))
{
    for (; go; go = go->Parent())
        for (Component* c : go->AllComponents())
            if (c->IsActiveAndEnabled() && has(c))
                return Ref<GameObject>(go);
    return {};
}

template <class I> Ref<GameObject> OwnerOf(const Ref<GameObject>& from)
{
    return HandlerOwner(from.Get(), [](Component* c) { return dynamic_cast<I*>(c) != nullptr; });
}

} // namespace

// Only root objects are searched, so an EventSystem on a child object is not found.
EventSystem* EventSystem::Current()
{
    Scene* scene = Scene::Current();
    if (!scene)
        return nullptr;
    for (Transform* root : scene->Roots())
        if (!root->GetGameObject().IsBeingDestroyed())
            if (auto* es = root->GetGameObject().GetComponent<EventSystem>())
                return es;
    return nullptr;
}

// Returns null when no object could be created.
EventSystem* EventSystem::Ensure()
{
    if (EventSystem* es = Current())
        return es;
    Ref<GameObject> go = GameObject::Create("EventSystem");
    return go ? go->AddComponent<EventSystem>() : nullptr;
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> go)
{
    // Equal handles count as the same selection only if both still resolve or neither does; a
    // selection that was destroyed is therefore not mistaken for a live one.
    if (go == mSelected && (go.Get() != nullptr) == (mSelected.Get() != nullptr))
        return;
    Ref<GameObject> old = mSelected;
    // Stored before any handler runs, so OnDeselect already sees the new selection, and a
    // selection it makes itself is not overwritten afterwards.
    mSelected = go;
    Deliver<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    // The deselect handler may have selected something else already.
    if (mSelected == go)
        Deliver<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

// Searches canvases and their graphics from last drawn to first, so the first match is what the
// user sees on top. A graphic counts only where its mask clip also contains the point.
// `canvasScale` is written only on a hit; callers set it to 1 beforehand.
Ref<GameObject> EventSystem::RaycastAt(Vector2 screen, float* canvasScale) const
{
    const auto canvases = Canvas::All(GetScene());
    std::vector<Canvas::RaycastEntry> targets;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        targets.clear();
        canvas->CollectRaycastTargets(targets);
        const Vector2 p = canvas->ScreenToCanvas(screen);
        for (auto t = targets.rbegin(); t != targets.rend(); ++t) {
            RectTransform* rt = t->graphic->Rect();
            if (rt && InsideClip(t->clip, p) && Inside(*rt, p)) {
                if (canvasScale)
                    *canvasScale = canvas->ScaleFactor();
                return Ref<GameObject>(&t->graphic->GetGameObject());
            }
        }
    }
    return {};
}

Ref<GameObject> EventSystem::ActiveModal() const
{
    // The topmost: in the last canvas drawn, the last in its tree (children
    // come in drawing order).
    const auto canvases = Canvas::All(GetScene());
    Ref<GameObject> top;
    size_t topCanvas = 0;
    for (const Ref<Component>& ref : GetScene().PassMembers(kPassListed)) {
        Component* c = ref.Get();
        auto* modal = c ? c->As<ModalScope>() : nullptr;
        if (!modal || !modal->IsActiveAndEnabled())
            continue;
        // A later canvas wins, and within the same canvas the later member does, because the
        // comparison is >=. With modals met in canvases 0, 2 and 1, the one in canvas 2 stays.
        // Modals outside an active canvas are ignored.
        for (size_t i = 0; i < canvases.size(); ++i)
            if (canvases[i]->GetGameObject().ActiveInHierarchy()
                && modal->GetTransform().IsChildOf(canvases[i]->GetTransform()) && (!top || i >= topCanvas)) {
                top = Ref<GameObject>(&modal->GetGameObject());
                topCanvas = i;
            }
    }
    return top;
}

namespace {

bool IsInside(const GameObject& go, const Ref<GameObject>& scope)
{
    // An empty scope means no modal is open, so everything counts as inside.
    return !scope || go.GetTransform().IsChildOf(scope->GetTransform());
}

} // namespace

// Lists controls canvas by canvas in drawing order. While a modal is open only controls within it
// remain, which keeps Tab from leaving the dialog.
std::vector<Selectable*> EventSystem::TabOrder() const
{
    const Ref<GameObject> modal = ActiveModal();
    std::vector<Selectable*> out;
    for (Canvas* canvas : Canvas::All(GetScene())) {
        if (!canvas->GetGameObject().ActiveInHierarchy())
            continue;
        for (Selectable* s : canvas->GetGameObject().GetComponentsInChildren<Selectable>())
            if (s->IsInteractable() && s->TakesTabFocus() && IsInside(s->GetGameObject(), modal))
                out.push_back(s);
    }
    return out;
}

void EventSystem::MoveFocus(bool backwards)
{
    const auto order = TabOrder();
    if (order.empty())
        return;
    GameObject* cur = mSelected.Get();
    int index = -1;
    for (size_t i = 0; i < order.size(); ++i)
        if (&order[i]->GetGameObject() == cur)
            index = static_cast<int>(i);
    const int n = static_cast<int>(order.size());
    // Going back adds n - 1 rather than subtracting 1, so the remainder is never negative: with 4
    // controls, back from 0 gives (0 + 3) % 4 = 3, and forward from 3 gives 0. When the selection
    // is not in the list, Tab starts at the first control and Shift+Tab at the last.
    int next = index < 0 ? (backwards ? n - 1 : 0) : (index + (backwards ? n - 1 : 1)) % n;
    Selectable* target = order[static_cast<size_t>(next)];
    // A row reached by Tab may lie outside the visible part of its list;
    // the user must see what Enter would open.
    if (auto* rect = target->GetGameObject().GetComponent<RectTransform>())
        if (GameObject* parent = target->GetGameObject().Parent())
            if (auto* scroll = parent->GetComponentInParent<ScrollRect>())
                scroll->ScrollIntoView(*rect);
    SetSelectedGameObject(Ref<GameObject>(&target->GetGameObject()));
}

EventSystem::Pointer* EventSystem::FindPointer(int id)
{
    for (auto& p : mPointers)
        if (p.id == id)
            return &p;
    return nullptr;
}

void EventSystem::UpdateHover(Pointer& p, Ref<GameObject> hit)
{
    // Owners are compared, not the raw hit, so moving between two graphics of the same control
    // sends no exit and enter.
    Ref<GameObject> enterOwner = OwnerOf<IPointerEnterHandler>(hit);
    if (enterOwner == p.data.pointerEnter
        && (enterOwner.Get() != nullptr) == (p.data.pointerEnter.Get() != nullptr))
        return;
    Ref<GameObject> old = p.data.pointerEnter;
    p.data.pointerEnter = enterOwner;
    Deliver<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    Deliver<IPointerEnterHandler>(enterOwner, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
}

void EventSystem::PointerBegan(int id, Vector2 pos)
{
    float scale = 1.f;
    Ref<GameObject> hit = RaycastAt(pos, &scale);
    mPointers.push_back({id, {}});
    {
        PointerEventData& d = mPointers.back().data;
        d.pointerId = id;
        d.position = pos;
        d.pressPosition = pos;
        d.canvasScale = scale;
        d.canvasPosition = pos / scale;
        d.eligibleForClick = true;
    }
    // Handlers below may add or drop pointers; look ours up each time.
    UpdateHover(*FindPointer(id), hit);
    // The nearest down handler takes the press; a click handler is used only if there is none.
    // PointerEnded later resolves the click from this object.
    Ref<GameObject> press = OwnerOf<IPointerDownHandler>(hit);
    if (!press)
        press = OwnerOf<IPointerClickHandler>(hit);
    FindPointer(id)->data.pointerPress = press;
    FindPointer(id)->data.pointerDrag = OwnerOf<IDragHandler>(hit);
    Deliver<IPointerDownHandler>(
        press, [&](IPointerDownHandler& h) { h.OnPointerDown(FindPointer(id)->data); });
    // The down handler may have dropped the pointer, as OnDisable does; the selection is then left
    // alone.
    if (!FindPointer(id))
        return;
    // Pressing where nothing selectable lies, or on a control that is not interactable, clears the
    // selection.
    Ref<GameObject> select = OwnerOf<ISelectHandler>(hit);
    if (select) {
        auto* s = select->GetComponent<Selectable>();
        if (s && !s->IsInteractable())
            select = {};
    }
    SetSelectedGameObject(select);
}

void EventSystem::PointerMoved(Pointer& p, Vector2 pos)
{
    // Kept by value because `p` and `d` may dangle once a handler changes mPointers.
    const int id = p.id;
    PointerEventData& d = p.data;
    d.delta = pos - d.position;
    d.position = pos;
    d.canvasDelta = d.delta / d.canvasScale;
    d.canvasPosition = pos / d.canvasScale;
    // A resting finger stops here, so it causes neither drag calls nor a new raycast.
    if (d.delta == Vector2{})
        return;
    // The distance is measured from the press position in canvas units, so it feels alike on all
    // screen sizes: at scale 2, a threshold of 10 needs 20 screen pixels. Squares are compared to
    // avoid a root.
    if (d.pointerDrag && !d.dragging
        && ((pos - d.pressPosition) / d.canvasScale).SqrMagnitude() >= mDragThreshold * mDragThreshold) {
        d.dragging = true;
        Ref<GameObject> drag = d.pointerDrag;
        Deliver<IDragHandler>(drag, [&](IDragHandler& h) { h.OnBeginDrag(FindPointer(id)->data); });
        Pointer* q = FindPointer(id);
        if (!q)
            return;
        // When one object handles both press and drag, it keeps the press and can still be clicked
        // on release. Otherwise pointerPress is emptied before OnPointerUp goes out, so
        // PointerEnded does not send it a second time.
        if (q->data.pointerPress != q->data.pointerDrag) {
            // The finger is scrolling, not pressing: the pressed control lets go.
            Ref<GameObject> press = q->data.pointerPress;
            q->data.pointerPress = {};
            q->data.eligibleForClick = false;
            Deliver<IPointerUpHandler>(
                press, [&](IPointerUpHandler& h) { h.OnPointerUp(FindPointer(id)->data); });
        }
    }
    Pointer* q = FindPointer(id);
    if (!q)
        return;
    // The move that starts a drag also delivers its first OnDrag, right after OnBeginDrag.
    if (q->data.dragging) {
        Ref<GameObject> drag = q->data.pointerDrag;
        Deliver<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(FindPointer(id)->data); });
    }
    if ((q = FindPointer(id)))
        UpdateHover(*q, RaycastAt(pos));
}

void EventSystem::PointerEnded(int id, Vector2 pos, bool canceled)
{
    Pointer* p = FindPointer(id);
    if (!p)
        return;
    // A release at a new position is first played as a move, so a quick flick can still become a
    // drag and lose its click.
    if (pos != p->data.position && !canceled)
        PointerMoved(*p, pos);
    if (!(p = FindPointer(id)))
        return;
    // The data is copied and the pointer removed before any handler runs, so handlers may change
    // mPointers freely. They are called in the order up, click, end drag, exit.
    PointerEventData d = p->data;
    mPointers.erase(mPointers.begin() + (p - mPointers.data()));
    Deliver<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (d.eligibleForClick && !canceled && d.pointerPress) {
        // A click needs the release to land on the same click handler's object as the press;
        // sliding off a button before letting go cancels it.
        Ref<GameObject> releaseClick = OwnerOf<IPointerClickHandler>(RaycastAt(pos));
        Ref<GameObject> pressClick = OwnerOf<IPointerClickHandler>(d.pointerPress);
        if (releaseClick && releaseClick == pressClick)
            Deliver<IPointerClickHandler>(pressClick, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging)
        Deliver<IDragHandler>(d.pointerDrag, [&](IDragHandler& h) { h.OnEndDrag(d); });
    Deliver<IPointerExitHandler>(d.pointerEnter, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    // The mouse stays where it was released: hovering is looked at afresh.
    if (id == 0)
        mLastMouse = {-1.f, -1.f};
}

void EventSystem::ProcessHover()
{
    const InputState& in = GetScene().Input();
    // During a touch or a held button, PointerBegan and PointerMoved track hover instead.
    if (in.TouchCount() > 0 || in.GetMouseButton(0))
        return;
    const Vector2 m = in.MousePosition();
    // The raycast is skipped while the mouse rests, since it walks every canvas.
    if (m == mLastMouse)
        return;
    mLastMouse = m;
    float scale = 1.f;
    Ref<GameObject> hit = RaycastAt(m, &scale);
    mHover.id = -1;
    mHover.data.position = m;
    mHover.data.canvasScale = scale;
    mHover.data.canvasPosition = m / scale;
    UpdateHover(mHover, hit);
}

void EventSystem::ProcessWheel()
{
    const InputState& in = GetScene().Input();
    const Vector2 wheel = in.MouseScrollDelta();
    if (wheel == Vector2{})
        return;
    float scale = 1.f;
    Ref<GameObject> hit = RaycastAt(in.MousePosition(), &scale);
    // The event data is temporary, so scrolling does not disturb a press, drag or hover in
    // progress.
    PointerEventData d;
    d.position = in.MousePosition();
    d.canvasScale = scale;
    d.canvasPosition = d.position / scale;
    d.scrollDelta = wheel;
    Deliver<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(d); });
}

void EventSystem::ProcessKeyboard()
{
    const InputState& in = GetScene().Input();
    // A control behind a modal overlay (focused before it opened) hears no
    // key: Enter there would act on a page the user cannot see.
    if (mSelected && !IsInside(*mSelected, ActiveModal()))
        SetSelectedGameObject({});
    // The selected control hears the keys before Tab and Enter are acted on. If it changes the
    // selection, Enter below submits the newly selected object.
    if (mSelected)
        Deliver<IKeyboardHandler>(mSelected, [&](IKeyboardHandler& h) { h.OnKeyboard(in); });
    if (in.GetKeyDown(Key::Tab)) {
        MoveFocus(in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift));
        return;
    }
    if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::KeypadEnter))
        Deliver<ISubmitHandler>(mSelected, [](ISubmitHandler& h) { h.OnSubmit(); });
}

void EventSystem::Process()
{
    // The frame is recorded before any handler runs, so a nested call in the same frame returns
    // here instead of delivering the input twice.
    if (mProcessedFrame == Time::FrameCount())
        return;
    mProcessedFrame = Time::FrameCount();
    const InputState& in = GetScene().Input();
    // A copy: handlers may run a nested frame of UI work, but the touches of
    // this frame are what they are.
    const std::vector<Touch> touches = in.Touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began:
            if (!FindPointer(t.fingerId))
                PointerBegan(t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // A touch first seen midway, for example after OnDisable dropped its pointer, is
            // treated as a new press.
            if (Pointer* p = FindPointer(t.fingerId))
                PointerMoved(*p, t.position);
            else
                PointerBegan(t.fingerId, t.position);
            break;
        case TouchPhase::Ended:
            PointerEnded(t.fingerId, t.position, false);
            break;
        case TouchPhase::Canceled:
            PointerEnded(t.fingerId, t.position, true);
            break;
        }
    }
    // Pointers whose touch vanished without an end (input dropped on pause).
    for (size_t i = 0; i < mPointers.size();) {
        const int id = mPointers[i].id;
        const bool present
            = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; });
        if (!present) {
            // Ended as canceled, so it causes no click. Its handlers may change mPointers, so the
            // scan restarts from the beginning.
            PointerEnded(id, mPointers[i].data.position, true);
            i = 0;
            continue;
        }
        ++i;
    }
    ProcessHover();
    ProcessWheel();
    ProcessKeyboard();
}

// Drops pointers and selection without calling handlers.
void EventSystem::OnDisable()
{
    mPointers.clear();
    mSelected = {};
}

} // namespace kwo::platform
