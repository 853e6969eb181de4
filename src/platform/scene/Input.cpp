/*
 * Turns a queue of posted events into per-frame input state. The Post methods only append to
 * mQueue; BeginFrame clears the previous frame's transitions, and ApplyPosted then feeds the queue
 * in order to Apply, which updates touches, buttons, keys and text. An event that would hide a
 * transition readers have yet to see returns false and stays queued with everything behind it.
 * BeginFrame has to run first, since it clears the very flags and phases that make events wait.
 * The static Input functions read the result from the current scene.
 */
#include "platform/scene/Input.h"

#include "platform/scene/Scene.h"

#include <algorithm>

namespace kwo::platform {

void InputState::PostTouchDown(int fingerId, Vector2 p)
{
    // Fields are kind, id, down, position and text; the id also carries button numbers and key
    // codes, and the position also carries the wheel delta.
    mQueue.push_back({Kind::TouchDown, fingerId, true, p, {}});
}
void InputState::PostTouchMove(int fingerId, Vector2 p)
{
    mQueue.push_back({Kind::TouchMove, fingerId, false, p, {}});
}
void InputState::PostTouchUp(int fingerId, Vector2 p)
{
    mQueue.push_back({Kind::TouchUp, fingerId, false, p, {}});
}
void InputState::PostTouchCancel(int fingerId)
{
    mQueue.push_back({Kind::TouchCancel, fingerId, false, {}, {}});
}
void InputState::PostMouseButton(int button, bool down, Vector2 p)
{
    mQueue.push_back({Kind::MouseButton, button, down, p, {}});
}
void InputState::PostMouseMove(Vector2 p)
{
    mQueue.push_back({Kind::MouseMove, 0, false, p, {}});
}
void InputState::PostMouseWheel(Vector2 d)
{
    mQueue.push_back({Kind::Wheel, 0, false, d, {}});
}
void InputState::PostKey(Key key, bool down)
{
    mQueue.push_back({Kind::KeyEvent, static_cast<int>(key), down, {}, {}});
}
void InputState::PostText(std::string utf8)
{
    mQueue.push_back({Kind::Text, 0, false, {}, std::move(utf8)});
}
void InputState::PostReleaseAll()
{
    // Queued like the rest, so events posted earlier still take effect before the release.
    mQueue.push_back({Kind::ReleaseAll, 0, false, {}, {}});
}

void InputState::BeginFrame()
{
    // Ended and canceled touches stay readable for one frame; dropping them here also frees the
    // finger id for a new press.
    std::erase_if(mTouches,
        [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : mTouches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    mMouseDown = mMouseUp = 0;
    // Keeps only the held bit: a key pressed last frame goes from 3 (held and down) to 1, a
    // released one from 4 to 0.
    for (auto& k : mKeys)
        k &= kHeld;
    mAnyKeyDown = false;
    mText.clear();
    mScroll = {};
}

void InputState::ApplyPosted()
{
    size_t i = 0;
    // Stops at the first event that must wait instead of skipping it, so order holds across
    // devices. Down, move and up of one finger posted together give Began in the first frame; in
    // the second, move and up both apply and the touch reads Ended with their summed delta.
    for (; i < mQueue.size(); ++i)
        if (!Apply(mQueue[i]))
            break;
    mQueue.erase(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(i));
}

Touch* InputState::FindTouch(int fingerId)
{
    // The result points into mTouches, so it is valid only until a touch is added or erased.
    for (Touch& t : mTouches)
        if (t.fingerId == fingerId)
            return &t;
    return nullptr;
}

bool InputState::ApplyTouch(Kind kind, int fingerId, Vector2 p)
{
    Touch* t = FindTouch(fingerId);
    const bool endedNow = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
    switch (kind) {
    case Kind::TouchDown:
        // The finished touch still holds this finger id until the next BeginFrame.
        if (endedNow)
            return false;
        if (t) {
            // A second down for a finger already down: treat it as a move.
            return ApplyTouch(Kind::TouchMove, fingerId, p);
        }
        mTouches.push_back({fingerId, p, {}, TouchPhase::Began});
        return true;
    case Kind::TouchMove:
        if (!t || endedNow)
            return true;
        // A press is seen where it was made: a move that came in the same
        // frame (a slow frame, a quick drag) waits for the next, or the
        // press would land beside what it was made on.
        if (t->phase == TouchPhase::Began)
            return false;
        // Adds up, because several moves can be applied in one frame.
        t->deltaPosition += p - t->position;
        t->position = p;
        if (t->phase != TouchPhase::Began)
            t->phase = TouchPhase::Moved;
        return true;
    case Kind::TouchUp:
    case Kind::TouchCancel:
        if (!t || endedNow)
            return true;
        if (t->phase == TouchPhase::Began)
            return false;
        // A cancel is posted without a position, so the touch keeps its last one.
        if (kind == Kind::TouchUp) {
            t->deltaPosition += p - t->position;
            t->position = p;
        }
        t->phase = kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        return true;
    default:
        return true;
    }
}

bool InputState::Apply(const Event& e)
{
    switch (e.kind) {
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
    case Kind::TouchCancel:
        return ApplyTouch(e.kind, e.id, e.position);
    case Kind::MouseButton: {
        if (e.id < 0 || e.id >= 8)
            return true;
        const uint8_t bit = static_cast<uint8_t>(1u << e.id);
        // A press waits if this button went up this frame, and a release if it went down. This and
        // the finger 0 checks come before any state is written, because a waiting event is applied
        // again from the start.
        if (e.down ? (mMouseUp & bit) : (mMouseDown & bit))
            return false;
        if (e.id == 0) {
            const Touch* t = FindTouch(0);
            if (e.down && t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled))
                return false;
            if (!e.down && t && t->phase == TouchPhase::Began)
                return false;
        }
        mMousePosition = e.position;
        // A repeated press or release changes no button bits and so reports no second transition.
        if (e.down && !(mMouseHeld & bit)) {
            mMouseHeld |= bit;
            mMouseDown |= bit;
        } else if (!e.down && (mMouseHeld & bit)) {
            mMouseHeld &= static_cast<uint8_t>(~bit);
            mMouseUp |= bit;
        }
        if (e.id == 0)
            ApplyTouch(e.down ? Kind::TouchDown : Kind::TouchUp, 0, e.position);
        return true;
    }
    case Kind::MouseMove:
        if (mMouseHeld & 1) {
            // While the press is still new the move waits, and the mouse position stays at the
            // press point too.
            if (!ApplyTouch(Kind::TouchMove, 0, e.position))
                return false;
        }
        mMousePosition = e.position;
        return true;
    case Kind::Wheel:
        mScroll += e.position;
        return true;
    case Kind::KeyEvent: {
        const size_t k = Index(static_cast<Key>(e.id));
        // Index gives 0 for None and out-of-range codes, so slot 0 is never set and those keys
        // read as up.
        if (k == 0)
            return true;
        if (e.down ? (mKeys[k] & kUp) : (mKeys[k] & kDown))
            return false;
        // Auto-repeat of a held key is absorbed here and does not set the down bit again.
        if (e.down && !(mKeys[k] & kHeld)) {
            mKeys[k] = static_cast<uint8_t>(mKeys[k] | kHeld | kDown);
            mAnyKeyDown = true;
        } else if (!e.down && (mKeys[k] & kHeld)) {
            mKeys[k] = static_cast<uint8_t>((mKeys[k] & ~kHeld) | kUp);
        }
        return true;
    }
    case Kind::Text:
        mText += e.text;
        return true;
    case Kind::ReleaseAll:
        // Applies at once, without the wait of single releases: a key pressed this frame goes from
        // 3 to 6 and reads as both down and up.
        for (Touch& t : mTouches)
            if (t.phase != TouchPhase::Ended)
                t.phase = TouchPhase::Canceled;
        // Has to precede the clearing of mMouseHeld, which supplies the bits to report as
        // released.
        mMouseUp |= mMouseHeld;
        mMouseHeld = 0;
        for (auto& k : mKeys)
            if (k & kHeld)
                k = static_cast<uint8_t>((k & ~kHeld) | kUp);
        return true;
    }
    return true;
}

Touch InputState::GetTouch(int index) const
{
    // The index is a place in the list, not a finger id, and places shift when BeginFrame drops
    // touches.
    if (index < 0 || index >= TouchCount())
        return {-1, {}, {}, TouchPhase::Canceled};
    return mTouches[static_cast<size_t>(index)];
}

namespace {
const InputState* Cur()
{
    Scene* s = Scene::Current();
    return s ? &s->Input() : nullptr;
}
} // namespace

int Input::TouchCount()
{
    return Cur() ? Cur()->TouchCount() : 0;
}
Touch Input::GetTouch(int index)
{
    return Cur() ? Cur()->GetTouch(index) : Touch{-1, {}, {}, TouchPhase::Canceled};
}
Vector2 Input::MousePosition()
{
    return Cur() ? Cur()->MousePosition() : Vector2{};
}
bool Input::GetMouseButton(int b)
{
    return Cur() && Cur()->GetMouseButton(b);
}
bool Input::GetMouseButtonDown(int b)
{
    return Cur() && Cur()->GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b)
{
    return Cur() && Cur()->GetMouseButtonUp(b);
}
Vector2 Input::MouseScrollDelta()
{
    return Cur() ? Cur()->MouseScrollDelta() : Vector2{};
}
bool Input::GetKey(Key k)
{
    return Cur() && Cur()->GetKey(k);
}
bool Input::GetKeyDown(Key k)
{
    return Cur() && Cur()->GetKeyDown(k);
}
bool Input::GetKeyUp(Key k)
{
    return Cur() && Cur()->GetKeyUp(k);
}
bool Input::AnyKeyDown()
{
    return Cur() && Cur()->AnyKeyDown();
}
std::string Input::InputString()
{
    // Returns a copy, so the caller's text survives the next BeginFrame.
    return Cur() ? Cur()->InputString() : std::string{};
}

} // namespace kwo::platform
