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
    if (mGameObject && !mDying)
        mGameObject->GetScene().Refresh(*this);
}

bool Component::IsActiveAndEnabled() const
{
    return mEnabled && !mDying && mGameObject && !mGameObject->IsBeingDestroyed()
        && mGameObject->ActiveInHierarchy();
}

} // namespace kwo::platform
