// Draws one frame of a scene: the background, then every canvas in sorting
// order over it, after telling the canvases the screen size and running
// the layout pass. The frame loop calls it in its render phase; scene
// cameras (meshes, sprites) draw through the hook set with SetSceneDrawer
// before the canvases.
#pragma once

#include "platform/scene/Math.h"

#include <functional>

namespace kwo::platform {

class Renderer2D;
class Scene;

class FrameRenderer {
public:
    using SceneDrawer = std::function<void(Scene&, Renderer2D&)>;

    // Sets the canvases' screen size and lays them out.
    static void Layout(Scene& scene, int screenWidth, int screenHeight);
    // BeginFrame with the background colour, cameras, canvases. Does not
    // end the frame, so a caller can still read pixels or save a PNG.
    static void Render(Scene& scene, Renderer2D& renderer, const Color& background);
    static void SetSceneDrawer(SceneDrawer drawer);
};

} // namespace kwo::platform
