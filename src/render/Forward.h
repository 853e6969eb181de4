// Declarations of the rendering toolkit's types, so headers can name them
// without pulling in their definitions.
#pragma once

#include <cstdint>

namespace kwo {

class SpriteScript;
class SpriteCameraScript;
class TexAtlasScript;
class TexAtlasResManagerScript;
class TextureResourceLoaderScript;
class Resources;
class SysInfo;

enum class Axes : int32_t;
enum class Origins : int32_t;

} // namespace kwo
