/*
 * Creates a missing material or clones a shared one, then marks it as owned.
 */
#include "platform/render/MeshRenderer.h"

namespace kwo::platform {

Material& MeshRenderer::GetMaterial()
{
    if (!mMaterial)
        mMaterial = Material::Create();
    else if (!mOwnsMaterial)
        mMaterial = mMaterial->Clone();
    mOwnsMaterial = true;
    return *mMaterial;
}

} // namespace kwo::platform
