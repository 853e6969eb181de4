// Clips everything drawn below its object to the object's rectangle, and
// keeps pointer events outside the rectangle from reaching those children
// (the viewport of a scroll view).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/CanvasDrawable.h"

namespace kwo::platform {

class RectMask2D : public Behaviour<RectMask2D>, public CanvasDrawable {
public:
    void Draw(UiDrawContext& /*ctx*/) override { }
    void BeginChildren(UiDrawContext& ctx) override;
    void DrawAfterChildren(UiDrawContext& ctx) override;

private:
    bool mPushed = false;
    Rect mOuterClip;
    bool mOuterMasked = false;
};

} // namespace kwo::platform
