/*
 * Gives out consecutive marks; the counter runs on from root to root, so numbers never repeat
 * within a call and its end value is the count.
 */
#include "render/MarkNetworkViewScript.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace kwo {

using namespace platform;

int32_t MarkNetworkViewScript::NumberAll(Scene& scene)
{
    int32_t next = 0;
    for (Transform* root : scene.Roots())
        for (MarkNetworkViewScript* m :
            root->GetGameObject().GetComponentsInChildren<MarkNetworkViewScript>(true))
            m->Mark = next++;
    return next;
}

} // namespace kwo
