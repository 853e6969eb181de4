// Draws the mesh of its own object (the MeshFilter and MeshRenderer that a
// sprite makes) inside a canvas, placed by the object's transform in the
// canvas's world units (reference pixels), in the canvas's drawing order.
// A sprite on a page (a QR code, a camera picture) thus slides with its
// page, is clipped by the masks it is drawn through, and is covered by what
// the page draws over it, as any image is; the scene's cameras, which draw
// before every canvas, would leave it under the page's background.
//
// The object goes to the UI layer, which a scene camera that draws the
// world leaves out of its culling mask, so the mesh is not drawn twice. The
// graphic catches no pointer events.
#pragma once

#include "platform/render/Renderer2D.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <span>

namespace kwo::platform {

class MeshGraphic : public Behaviour<MeshGraphic, Graphic> {
public:
    MeshGraphic();

    void Awake() override;
    void Draw(UiDrawContext& ctx) override;

private:
    bool DrawAsQuad(UiDrawContext& ctx, const std::shared_ptr<Texture2D>& texture,
        std::span<const ScreenVertex> vertices, std::span<const int> triangles);
};

} // namespace kwo::platform
