/*
 * Awake loads every entry of Textures and OnDestroy undoes it. In between, mTexture holds what an
 * entry loaded; null marks one with nothing to undo.
 */
#include "render/TextureResourceLoaderScript.h"

#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "render/Resources.h"
#include "render/SysInfo.h"
#include "util/DebugScript.h"

namespace kwo {

void TextureResourceLoaderScript::TexProperties::Load()
{
    const int32_t memory = SysInfo::SystemMemorySize();
    DebugScript::Log("SystemMemory", memory);
    if (TextureRes.empty())
        return;
    // Both limits are inclusive, and a skipped entry leaves its material as it was.
    if ((MinDeviceMemorySize > 0 && memory < MinDeviceMemorySize)
        || (MaxDeviceMemorySize > 0 && memory > MaxDeviceMemorySize))
        return;
    // The default is written back so that Unload addresses the same property.
    if (TextureName.empty())
        TextureName = "_MainTex";
    mTexture = Resources::LoadTexture(TextureRes);
    if (mTexture && AssociatedMaterial)
        AssociatedMaterial->SetTexture(TextureName, mTexture);
}

void TextureResourceLoaderScript::TexProperties::Unload()
{
    if (!mTexture)
        return;
    // A texture that someone else has since put into the property stays there.
    if (AssociatedMaterial && AssociatedMaterial->GetTexture(TextureName) == mTexture)
        AssociatedMaterial->SetTexture(TextureName, nullptr);
    mTexture.reset();
}

void TextureResourceLoaderScript::Awake()
{
    for (TexProperties& t : Textures)
        t.Load();
}

void TextureResourceLoaderScript::OnDestroy()
{
    for (TexProperties& t : Textures)
        t.Unload();
}

} // namespace kwo
