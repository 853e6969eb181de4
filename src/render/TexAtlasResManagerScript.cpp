/*
 * Takes one use of the atlas on waking and returns it on destruction, through mHeld, so a later
 * change of TexAtlas cannot unbalance the count.
 */
#include "render/TexAtlasResManagerScript.h"

#include "platform/scene/GameObject.h"
#include "render/TexAtlasScript.h"

namespace kwo {

void TexAtlasResManagerScript::Awake()
{
    TexAtlasScript* atlas = TexAtlas.Get();
    if (!atlas)
        return;
    atlas->SetResManager(&GetGameObject());
    atlas->LoadResources(false);
    mHeld = TexAtlas;
}

void TexAtlasResManagerScript::OnDestroy()
{
    if (TexAtlasScript* atlas = mHeld.Get())
        atlas->UnloadResources();
    mHeld = nullptr;
}

} // namespace kwo
