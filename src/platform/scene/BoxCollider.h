// An axis-aligned box in its object's local space (centre and size) that
// ray casts can hit. A box with zero depth is a flat touch area, as on a
// quad. The component's enabled flag switches it on and off for ray casts.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"

namespace kwo::platform {

class BoxCollider : public Behaviour<BoxCollider> {
public:
    Vector3 Center() const { return mCenter; }
    void SetCenter(Vector3 c) { mCenter = c; }
    Vector3 Size() const { return mSize; }
    void SetSize(Vector3 s) { mSize = s; }
    bool IsTrigger() const { return mIsTrigger; }
    void SetIsTrigger(bool trigger) { mIsTrigger = trigger; }

private:
    Vector3 mCenter;
    Vector3 mSize{1.f, 1.f, 1.f};
    bool mIsTrigger = false;
};

} // namespace kwo::platform
