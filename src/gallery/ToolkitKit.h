// What the sprite, animation, digit and video pages share: the sample
// atlases (made by the build by ToolkitAtlas.h's layout) as TexAtlasScript
// objects, sprites that show one of their pictures, and the bridge that
// lets toolkit sounds play through the sound manager.
#pragma once

#include "gallery/ToolkitAtlas.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

#include <string>

namespace kwo {
class SpriteScript;
class TexAtlasScript;
} // namespace kwo

namespace kwo::gallery {

// The toolkit atlas with one entry per picture of the layout (frame grids
// enabled where a picture has several frames).
TexAtlasScript* CreateToolkitAtlas(platform::Ref<platform::GameObject> parent);
// The JPEG photo with its alpha picture, as the atlas entry "Photo".
TexAtlasScript* CreatePhotoAtlas(platform::Ref<platform::GameObject> parent);

// A sprite at `position` showing `picture` of `atlas`, drawn `scale` times
// its size in pixels.
SpriteScript* CreateAtlasSprite(platform::Ref<platform::GameObject> parent, const std::string& name,
    TexAtlasScript* atlas, const std::string& picture, platform::Vector3 position, float scale = 1.f);

// Lets ToolkitSound play its clips as sounds of the active sound set (the
// clip name is the sound's name), for the current app.
void UseSoundManagerForToolkitSounds();

} // namespace kwo::gallery
