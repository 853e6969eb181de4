#include "platform/ui/Image.h"

#include "platform/render/Renderer2D.h"
#include "platform/ui/RectTransform.h"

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
    if (mCornerRadius > 0.f || mBorderWidth > 0.f)
        ctx.renderer.FillRoundedRectWithBorder(
            r, mCornerRadius * ctx.scale, c, mBorderWidth * ctx.scale, border);
    else
        ctx.renderer.FillRect(r, c);
}

} // namespace kwo::platform
