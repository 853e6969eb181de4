#include "platform/ui/RectMask2D.h"

#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace kwo::platform {

void RectMask2D::BeginChildren(UiDrawContext& ctx)
{
    mPushed = false;
    if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
        ctx.renderer.PushClip(ctx.ToScreen(*rt));
        mPushed = true;
    }
}

void RectMask2D::DrawAfterChildren(UiDrawContext& ctx)
{
    if (mPushed)
        ctx.renderer.PopClip();
    mPushed = false;
}

} // namespace kwo::platform
