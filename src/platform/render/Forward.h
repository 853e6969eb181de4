// Declarations of the rendering types, so headers can name them without
// pulling in their definitions.
#pragma once

namespace kwo::platform {

class Camera;
class FontCache;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Renderer2D;
class SceneRenderer;
class SdlLibrary;
class TextLayout;
class Texture2D;
struct Bounds;
struct Color32;
struct RenderStats;
struct ScreenVertex;
struct TextBlock;
struct TextLine;
struct TextRequest;
struct TextRun;

enum class CameraClearFlags;
enum class FilterMode;
enum class FontWeight;
enum class HorizontalAlign;
enum class VerticalAlign;

} // namespace kwo::platform
