// The root of a tree of UI objects, drawn over the scene's cameras. Its
// rectangle is the screen, measured in reference pixels: the 1080 × 1920
// portrait reference (1920 × 1080 in landscape) is scaled to fit the
// screen, and the other side grows with the screen's aspect, so a page laid
// out with anchors fills any window.
//
// Each frame, before drawing, the layout pass places every rectangle from
// the root down (layout groups place their children); ForceUpdateCanvases
// runs that pass at once, for code that reads sizes right after a change.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Math.h"
#include "platform/ui/CanvasDrawable.h"
#include "platform/ui/Forward.h"

#include <vector>

namespace kwo::platform {

class Canvas : public Behaviour<Canvas> {
public:
    static constexpr float kReferenceShort = 1080.f;
    static constexpr float kReferenceLong = 1920.f;

    // Canvases of the scene, lowest sorting order first (drawing order).
    static std::vector<Canvas*> All(Scene& scene);
    // Lays out every canvas of the current scene now.
    static void ForceUpdateCanvases();
    // The screen size new canvases start with, until the frame loop tells
    // them the real one.
    static void SetDefaultScreenSize(int width, int height);

    int SortingOrder() const { return mSortingOrder; }
    void SetSortingOrder(int order) { mSortingOrder = order; }

    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return mScreenW; }
    int ScreenHeight() const { return mScreenH; }
    // Screen pixels per reference pixel.
    float ScaleFactor() const { return mScale; }
    // The canvas rectangle in reference pixels.
    Vector2 Size() const;

    // Screen pixels (origin bottom left, as Input reports them) to the
    // canvas's world space and back.
    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / mScale; }
    Vector2 CanvasToScreen(Vector3 world) const { return Vector2{world.x, world.y} * mScale; }

    // The layout pass over this canvas.
    void UpdateLayout();
    void Render(Renderer2D& renderer);
    // Graphics that catch pointer events, in drawing order (topmost last),
    // with the clip they are seen through (in canvas units).
    struct RaycastEntry {
        Graphic* graphic;
        Rect clip;
    };
    void CollectRaycastTargets(std::vector<RaycastEntry>& out);

    void Awake() override;

private:
    int mSortingOrder = 0;
    int mScreenW = 0;
    int mScreenH = 0;
    float mScale = 1.f;
};

class LayoutRebuilder {
public:
    // Lays out the canvas that `rt` belongs to now.
    static void ForceRebuildLayoutImmediate(RectTransform& rt);
    static void MarkLayoutForRebuild(RectTransform& rt) { ForceRebuildLayoutImmediate(rt); }
};

} // namespace kwo::platform
