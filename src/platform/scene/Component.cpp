#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace kwo::platform {

Transform& Component::GetTransform() const
{
    return mGameObject->GetTransform();
}
Scene& Component::GetScene() const
{
    return mGameObject->GetScene();
}

void Component::SetEnabled(bool enabled)
{
    if (mEnabled == enabled)
        return;
    mEnabled = enabled;
    MarkLayoutDirty();
    if (mGameObject && !mDying)
        mGameObject->GetScene().Refresh(*this);
}

void Component::SetPassResting(uint8_t passes, bool resting)
{
    const uint8_t now = resting ? static_cast<uint8_t>(mRestingPasses | passes)
                                : static_cast<uint8_t>(mRestingPasses & ~passes);
    if (now == mRestingPasses)
        return;
    mRestingPasses = now;
    if (mGameObject)
        mGameObject->GetScene().UpdatePassLists(*this);
}

void Component::MarkLayoutDirty()
{
    if (mGameObject)
        mGameObject->GetTransform().MarkLayoutDirty();
}

bool Component::IsActiveAndEnabled() const
{
    return mEnabled && !mDying && mGameObject && !mGameObject->IsBeingDestroyed()
        && mGameObject->ActiveInHierarchy();
}

} // namespace kwo::platform
