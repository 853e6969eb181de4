// What the canvas's draw walk calls on the components of each active object:
// Draw for the object itself, BeginChildren once all its components have
// drawn (masks push their clip there, so the object's own background is not
// cut), DrawAfterChildren after the children (masks pop the clip, input
// fields draw their caret over the text).
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Math.h"
#include "platform/ui/Forward.h"

namespace kwo::platform {

struct UiDrawContext {
    Renderer2D& renderer;
    // Screen pixels per canvas unit.
    float scale = 1.f;
    int screenHeight = 0;
    // What can still be seen, in screen pixels (y down): the screen, cut
    // down by every mask being drawn through. `masked` once a mask cut it;
    // only then are children skipped that lie outside it.
    Rect clip;
    bool masked = false;

    // The clip in the canvas's world units (y up).
    Rect WorldClip() const
    {
        return {clip.x / scale, (static_cast<float>(screenHeight) - clip.YMax()) / scale, clip.width / scale,
            clip.height / scale};
    }

    // The screen rectangle (y down) around the world corners of `rt`.
    Rect ToScreen(const RectTransform& rt) const;
    Vector2 ToScreen(Vector3 world) const
    {
        return {world.x * scale, static_cast<float>(screenHeight) - world.y * scale};
    }
};

class CanvasDrawable {
public:
    virtual ~CanvasDrawable() = default;
    virtual void Draw(UiDrawContext& ctx) = 0;
    // After every component of the object has drawn, before the children.
    virtual void BeginChildren(UiDrawContext& /*ctx*/) { }
    virtual void DrawAfterChildren(UiDrawContext& /*ctx*/) { }
};

} // namespace kwo::platform
