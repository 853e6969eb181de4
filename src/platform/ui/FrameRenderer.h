// Draws one frame of a scene: the background, the cameras' meshes (sprites,
// camera pictures, QR codes), then every canvas in sorting order over them,
// after telling the canvases and cameras the screen size and running the
// layout pass. The frame loop calls it in its render phase.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Math.h"

namespace kwo::platform {

class FrameRenderer {
public:
    // Sets the canvases' and cameras' screen size and lays the canvases out.
    static void Layout(Scene& scene, int screenWidth, int screenHeight);
    // Layout at the renderer's size, then Draw. Does not end the frame, so
    // a caller can still read pixels or save a PNG.
    static void Render(Scene& scene, Renderer2D& renderer, const Color& background);
    // BeginFrame with the background colour, cameras, canvases, as the last
    // layout left them (the frame loop lays out once, in its layout phase).
    static void Draw(Scene& scene, Renderer2D& renderer, const Color& background);
};

} // namespace kwo::platform
