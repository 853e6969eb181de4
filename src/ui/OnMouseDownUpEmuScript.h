// Pointer messages for touches: late in every frame it casts a ray from the
// camera through each finger and sends "OnMouseDown", "OnMouseEnter",
// "OnMouseExit" and "OnMouseUp" (no argument) to the objects the fingers
// hit, each finger tracked on its own. A finger that starts off every
// object is not tracked; one that leaves its object and comes back gets
// "OnMouseEnter" again and, at its end, "OnMouseUp" there.
//
// With CameraObj2 the object hit through CameraObj shows that camera's
// picture: the hit's texture coordinate is cast again through CameraObj2.
// The first half second after start-up and after every return from the
// background is ignored (and forgets the fingers).
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kwo {

class OnMouseDownUpEmuScript : public platform::Behaviour<OnMouseDownUpEmuScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    bool EnabledFlag = true;
    ObjRef CameraObj;
    ObjRef CameraObj2;
    float RaycastDistance = 1000.f;
    bool UseCameraLayerMaskFlag = true;
    std::vector<std::string> IgnoreLayers;
    bool KeepAcrossScenesFlag = false;
    KWO_SCENE_FIELDS(OnMouseDownUpEmuScript, platform::Component, EnabledFlag, CameraObj, CameraObj2,
        RaycastDistance, UseCameraLayerMaskFlag, IgnoreLayers, KeepAcrossScenesFlag)
    KWO_STATE_REFS(OnMouseDownUpEmuScript, HitObjects)

    // finger id -> the object that finger is on (empty once it left it).
    std::map<int, ObjRef> HitObjects;

    static int32_t RaycastLayerMask();
    static void SetRaycastLayerMask(int32_t mask);
    static bool Active();
    static void SetActive(bool active);
    static OnMouseDownUpEmuScript* Singleton() { return msSingleton.Value().Get(); }
    int32_t RaycastLayerMaskLocal() const { return mLayerMask; }
    void SetRaycastLayerMaskLocal(int32_t mask) { mLayerMask = mask; }

    void Awake() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    static inline platform::PerApp<platform::Ref<OnMouseDownUpEmuScript>> msSingleton;
    int32_t mLayerMask = 0x7FFFFFFF;
    float mResumeTime = 0.f;
};

} // namespace kwo
