/*
 * Draws an image into the screen rectangle of its RectTransform. A texture is drawn alone and ends
 * the method; without one a plain or rounded fill is drawn, then the optional bottom line over it.
 */
#include "platform/ui/Image.h"

#include "platform/render/Renderer2D.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

void Image::Draw(UiDrawContext& ctx)
{
    RectTransform* rt = Rect();
    if (!rt)
        return;
    kwo::platform::Rect r = ctx.ToScreen(*rt);
    const Color c = DisplayedColor();
    if (mTexture) {
        if (mPreserveAspect && mTexture->Height() > 0 && r.height > 0) {
            const float texAspect
                = static_cast<float>(mTexture->Width()) / static_cast<float>(mTexture->Height());
            const float rectAspect = r.width / r.height;
            // The texture is fitted whole and centred. A 50 by 100 texture (aspect 0.5) in a 200
            // by 100 rectangle (aspect 2) gets width 50 and moves right by 75.
            if (rectAspect > texAspect) {
                const float w = r.height * texAspect;
                r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
            } else {
                const float h = r.width / texAspect;
                r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
            }
        }
        ctx.renderer.DrawTexture(mTexture, r, c);
        return;
    }
    const Color border = mBorderColor * Tint();
    // Radius and border are in canvas units, so they are scaled here; the rectangle already is.
    if (mCornerRadius > 0.f || mBorderWidth > 0.f)
        ctx.renderer.FillRoundedRectWithBorder(
            r, mCornerRadius * ctx.scale, c, mBorderWidth * ctx.scale, border);
    else
        ctx.renderer.FillRect(r, c);
    if (mBottomLineWidth > 0.f) {
        // Measured in the canvas's space like a child rectangle on the
        // bottom edge would be, so it lands on the same pixels.
        const auto corners = rt->GetWorldCorners();
        // Transforming the width as a vector applies the object's own scale to the line as well.
        const Vector3 up = GetTransform().TransformVector({0.f, mBottomLineWidth, 0.f});
        float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y;
        for (const auto& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
        }
        const float y1 = y0 + up.y;
        ctx.renderer.FillRect({x0 * ctx.scale, static_cast<float>(ctx.screenHeight) - y1 * ctx.scale,
                                  (x1 - x0) * ctx.scale, (y1 - y0) * ctx.scale},
            mBottomLineColor);
    }
}

} // namespace kwo::platform
