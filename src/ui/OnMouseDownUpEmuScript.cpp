/*
 * Each finger's last known object sits in HitObjects, and LateUpdate compares it with what a new
 * ray hits to decide which message goes out. An entry is made when a touch begins on an object,
 * changed while the finger moves and erased when the touch ends. Awake prepares the camera and
 * layer mask LateUpdate relies on, and the static functions act on the first instance that woke.
 */
#include "ui/OnMouseDownUpEmuScript.h"

#include "platform/base/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/LayerMask.h"
#include "platform/scene/Physics.h"
#include "ui/Messages.h"

#include <optional>

namespace kwo {

using namespace platform;

namespace {

// An empty reference, an inactive object, a missing camera and a disabled one all give null, so
// callers have one case to handle.
Camera* EnabledCamera(const Ref<GameObject>& obj)
{
    if (!obj || !obj->ActiveInHierarchy())
        return nullptr;
    Camera* cam = obj->GetComponent<Camera>();
    return cam && cam->Enabled() ? cam : nullptr;
}

} // namespace

int32_t OnMouseDownUpEmuScript::RaycastLayerMask()
{
    OnMouseDownUpEmuScript* s = Singleton();
    return s ? s->mLayerMask : 0;
}

void OnMouseDownUpEmuScript::SetRaycastLayerMask(int32_t mask)
{
    if (OnMouseDownUpEmuScript* s = Singleton())
        s->mLayerMask = mask;
}

bool OnMouseDownUpEmuScript::Active()
{
    OnMouseDownUpEmuScript* s = Singleton();
    return s && s->Enabled();
}

void OnMouseDownUpEmuScript::SetActive(bool active)
{
    if (OnMouseDownUpEmuScript* s = Singleton())
        s->SetEnabled(active);
}

void OnMouseDownUpEmuScript::Awake()
{
    // The first instance to wake keeps the role; a later one still runs its own LateUpdate but is
    // out of reach of the static functions.
    if (!msSingleton.Value())
        msSingleton = Ref<OnMouseDownUpEmuScript>(this);
    if (!CameraObj)
        if (Camera* main = Camera::Main())
            CameraObj = Ref<GameObject>(&main->GetGameObject());
    if (KeepAcrossScenesFlag)
        GetGameObject().SetDontDestroyOnLoad(true);
    // Each known layer loses its bit: layer 5 clears 1 << 5 = 32. Unknown names give a negative
    // index and must be skipped, as a negative shift is undefined.
    for (const std::string& name : IgnoreLayers) {
        const int layer = LayerMask::NameToLayer(name);
        if (layer >= 0)
            mLayerMask &= ~static_cast<int32_t>(1u << layer);
    }
}

void OnMouseDownUpEmuScript::OnDestroy()
{
    // Only the registered instance clears the reference, so destroying a second one leaves the
    // first reachable.
    if (msSingleton.Value().Get() == this)
        msSingleton = Ref<OnMouseDownUpEmuScript>();
}

void OnMouseDownUpEmuScript::OnApplicationPause(bool paused)
{
    if (paused)
        return;
    HitObjects.clear();
    mResumeTime = static_cast<float>(Time::RealtimeSinceStartup());
}

void OnMouseDownUpEmuScript::LateUpdate()
{
    if (!EnabledFlag)
        return;
    Camera* cam = EnabledCamera(CameraObj);
    const float now = static_cast<float>(Time::RealtimeSinceStartup());
    // mResumeTime starts at 0, so the same test covers start-up. A finger that stays down through
    // the wait remains untracked, because only a beginning touch makes an entry.
    if (!cam || (now >= mResumeTime && now - mResumeTime < 0.5f)) {
        HitObjects.clear();
        return;
    }
    int mask = UseCameraLayerMaskFlag ? static_cast<int>(cam->CullingMask()) : mLayerMask;
    // A message may change the touches' owners; the list is this frame's.
    std::vector<Touch> touches;
    for (int i = 0; i < Input::TouchCount(); ++i)
        touches.push_back(Input::GetTouch(i));
    for (const Touch& touch : touches) {
        const int finger = touch.fingerId;
        auto entry = HitObjects.find(finger);
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            if (entry != HitObjects.end()) {
                const ObjRef target = entry->second;
                // Erased before sending, so a handler that changes HitObjects cannot invalidate
                // the iterator in use.
                HitObjects.erase(entry);
                if (target)
                    SendMessage(target, msg::OnMouseUp);
            }
            continue;
        }
        std::optional<RaycastHit> hit = Physics::Raycast(
            cam->ScreenPointToRay({touch.position.x, touch.position.y, 0.f}), RaycastDistance, mask);
        if (hit && CameraObj2) {
            if (Camera* cam2 = EnabledCamera(CameraObj2)) {
                if (UseCameraLayerMaskFlag)
                    mask = static_cast<int>(cam2->CullingMask());
                const Vector2 uv = hit->textureCoord;
                hit = Physics::Raycast(cam2->ViewportPointToRay({uv.x, uv.y, 0.f}), RaycastDistance, mask);
            }
        }
        const ObjRef hitObj = hit ? hit->gameObject : ObjRef();
        if (touch.phase == TouchPhase::Began) {
            if (hitObj) {
                HitObjects[finger] = hitObj;
                SendMessage(hitObj, msg::OnMouseDown);
            }
            continue;
        }
        if (entry == HitObjects.end())
            continue;
        if (hitObj) {
            if (entry->second != hitObj) {
                const ObjRef old = entry->second;
                // The map is updated before either message goes out, and entry is not used after
                // them. An empty old object means the finger is coming back, so only the enter is
                // sent.
                entry->second = hitObj;
                if (old)
                    SendMessage(old, msg::OnMouseExit);
                SendMessage(hitObj, msg::OnMouseEnter);
            }
        } else if (entry->second) {
            const ObjRef old = entry->second;
            // The entry stays with an empty object, which keeps the finger tracked for a later
            // enter.
            entry->second = ObjRef();
            SendMessage(old, msg::OnMouseExit);
        }
    }
}

} // namespace kwo
