/*
 * Keeps a component's own flags and passes each change on to the object and scene it is attached
 * to. The setters return early when nothing changes and store the new value before notifying, so
 * the scene sees the new state. While detached, a component only stores it.
 */
#include "platform/scene/Component.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFields.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>

namespace kwo::platform {

void detail::ReportUndeclaredRef(const char* typeName, size_t offset)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; on failure status
    // is nonzero and the raw name is logged.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(typeName, nullptr, nullptr, &status), &std::free);
    Log::Error(std::string("Instantiate: ") + (status == 0 ? readable.get() : typeName)
        + " has a Ref member at byte " + std::to_string(offset)
        + " that is neither in KWO_SCENE_FIELDS nor in KWO_STATE_REFS; the component is left out of copies");
    // A programming error that every test copying the type runs into.
    if constexpr (IsDevelopmentBuild())
        std::abort();
}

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
    // With mask 2 resting, adding 4 gives 6; waking 2 then leaves 4, so other passes keep their
    // state.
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
    // mGameObject is tested before the calls through it, so a detached component reads as
    // inactive.
    return mEnabled && !mDying && mGameObject && !mGameObject->IsBeingDestroyed()
        && mGameObject->ActiveInHierarchy();
}

} // namespace kwo::platform
