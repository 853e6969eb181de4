/*
 * Refreshes the off-screen x each frame before the base update, and slides both pages with one
 * shared x, so the distance between them stays constant until the final snap.
 */
#include "ui/FaPageSwitchScript.h"

#include "platform/base/Time.h"
#include "platform/render/Camera.h"
#include "tasks/CoroutineScheduler.h"

#include <algorithm>

namespace kwo {

void FaPageSwitchScript::Update()
{
    // Follows rotation and window changes; without a camera the last value stays.
    if (const platform::Camera* cam = platform::Camera::Main())
        HiddenPagePosition.x = cam->Aspect() * cam->OrthographicSize() * 2.f + 100.f;
    PageSwitchScript::Update();
}

CorRunner FaPageSwitchScript::SwitchAnimationCoR(
    ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool /*forceFlag*/)
{
    SetTouchBlocker(true);
    const Vector3 newPos = LocalPositionOf(newPageClone);
    const Vector3 oldPos = LocalPositionOf(oldPageClone);
    const Vector3 hidden = GetHiddenPageClonePosition(backFlag ? oldPageClone : newPageClone);
    // With a hidden x of 500 and a visible x of 0, going back brings the new page from -500 while
    // the old one leaves to 500; forward mirrors this.
    const float d = backFlag ? -hidden.x : hidden.x;
    float x = d;
    float t = 0.f;
    for (;;) {
        t += platform::Time::DeltaTime() * 1.5f;
        x += std::clamp(t, 0.f, 1.f) * (VisiblePagePosition.x - x);
        SetLocalX(newPageClone, newPos, x);
        SetLocalX(oldPageClone, oldPos, x - d);
        if (t >= 0.8f)
            break;
        co_yield nullptr;
    }
    // The loop may stop short of the target, so both pages are set exactly; the old one parks at
    // the hidden x after either direction.
    SetLocalX(newPageClone, newPos, VisiblePagePosition.x);
    SetLocalX(oldPageClone, oldPos, HiddenPagePosition.x);
    SetTouchBlocker(false);
}

} // namespace kwo
