/*
 * Puts a render queue on a material and takes it back. mMaterialObj remembers the material last
 * changed, so an exchange noticed in LateUpdate resets the old one.
 */
#include "render/MaterialRenderQueueScript.h"

#include "platform/render/Material.h"

namespace kwo {

using namespace platform;

void MaterialRenderQueueScript::Apply()
{
    if (mMaterialObj && mMaterialObj != MaterialObj)
        mMaterialObj->SetRenderQueue(-1);
    mMaterialObj = MaterialObj;
    if (!mMaterialObj)
        return;
    // Works once: the fields become 0 and -1, whose sum -1 selects the shader's own queue.
    if (DefaultFlag) {
        QueueBase = QueueType::ZERO;
        Depth = -1;
        DefaultFlag = false;
    }
    mMaterialObj->SetRenderQueue(static_cast<int>(QueueBase) + Depth);
}

void MaterialRenderQueueScript::OnEnable()
{
    Apply();
}

void MaterialRenderQueueScript::OnDisable()
{
    if (mMaterialObj)
        mMaterialObj->SetRenderQueue(-1);
}

void MaterialRenderQueueScript::LateUpdate()
{
    if (MaterialObj != mMaterialObj)
        Apply();
}

} // namespace kwo
