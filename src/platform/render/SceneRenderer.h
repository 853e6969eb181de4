// Draws the scene's meshes: each enabled camera in ascending depth clears
// its viewport when asked and draws the mesh renderers on the layers it
// sees, by render queue, then back to front for transparent queues, then
// sorting order. Vertices go through the object's local-to-world matrix and
// the camera to screen pixels, and out through SDL_RenderGeometry.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Forward.h"

namespace kwo::platform {

class SceneRenderer {
public:
    static void Draw(Scene& scene, Renderer2D& renderer);
};

} // namespace kwo::platform
