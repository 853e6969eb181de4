/*
 * Looks animations up by name through an index from name to position in Animations. The index is
 * built on Awake or at the first lookup; once it holds entries, a changed list needs a call to
 * Apply.
 */
#include "render/FrameAniContainerScript.h"

#include "platform/base/Time.h"
#include "util/DebugScript.h"

namespace kwo {

void FrameAniContainerScript::Awake()
{
    if (mAnimations.empty() && !Animations.empty())
        Apply();
}

void FrameAniContainerScript::Apply()
{
    mAnimations.clear();
    for (size_t i = 0; i < Animations.size(); ++i) {
        if (mAnimations.emplace(Animations[i].Name, i).second)
            continue;
        const double now = platform::Time::RealtimeSinceStartup();
        if (now - mLastTimeErrorMessage >= 3.0) {
            mLastTimeErrorMessage = now;
            DebugScript::LogWarning("AnimationName: " + Animations[i].Name + "   already exists!");
        }
    }
}

const FrameAniContainerScript::AniProperties* FrameAniContainerScript::GetPropertiesByName(
    const std::string& name)
{
    if (mAnimations.empty() && !Animations.empty())
        Apply();
    const auto it = mAnimations.find(name);
    // The index may be older than the list: a position past the end of a shortened list counts as
    // unknown.
    return it == mAnimations.end() || it->second >= Animations.size() ? nullptr : &Animations[it->second];
}

} // namespace kwo
