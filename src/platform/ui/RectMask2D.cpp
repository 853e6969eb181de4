/*
 * Narrows the clip rectangle while an object's children are drawn and puts the outer one back
 * afterwards. BeginChildren and DrawAfterChildren work as a pair, with mPushed telling the second
 * whether there is a clip to undo.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

void RectMask2D::BeginChildren(UiDrawContext& ctx)
{
    mPushed = false;
    if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
        const Rect r = ctx.ToScreen(*rt);
        ctx.renderer.PushClip(r);
        mPushed = true;
        mOuterClip = ctx.clip;
        mOuterMasked = ctx.masked;
        const float x0 = std::max(r.x, ctx.clip.x), y0 = std::max(r.y, ctx.clip.y);
        const float x1 = std::min(r.XMax(), ctx.clip.XMax()), y1 = std::min(r.YMax(), ctx.clip.YMax());
        // A rectangle wholly outside the outer clip gives x1 below x0; the size is then held at 0.
        ctx.clip = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        ctx.masked = true;
    }
}

void RectMask2D::DrawAfterChildren(UiDrawContext& ctx)
{
    if (mPushed) {
        ctx.renderer.PopClip();
        ctx.clip = mOuterClip;
        ctx.masked = mOuterMasked;
    }
    mPushed = false;
}

} // namespace kwo::platform
