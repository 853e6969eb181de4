#include "platform/ui/Graphic.h"

#include "platform/base/Time.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kwo::platform {

Rect UiDrawContext::ToScreen(const RectTransform& rt) const
{
    const auto corners = rt.GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0 * scale, static_cast<float>(screenHeight) - y1 * scale, (x1 - x0) * scale, (y1 - y0) * scale};
}

RectTransform* Graphic::Rect() const
{
    return GetGameObject().GetComponent<RectTransform>();
}

void Graphic::CrossFadeColor(const Color& target, float duration)
{
    if (target == mFadeTo && (mFadeDuration > 0.f || mTint == target))
        return;
    mFadeFrom = mTint;
    mFadeTo = target;
    mFadeElapsed = 0.f;
    mFadeDuration = std::max(0.f, duration);
    if (mFadeDuration == 0.f)
        mTint = target;
    SetPassResting(kPassUpdate, mFadeDuration == 0.f);
}

void Graphic::Update()
{
    if (mFadeDuration <= 0.f) {
        SetPassResting(kPassUpdate, true);
        return;
    }
    mFadeElapsed += Time::UnscaledDeltaTime();
    const float t = std::clamp(mFadeElapsed / mFadeDuration, 0.f, 1.f);
    mTint = Color::Lerp(mFadeFrom, mFadeTo, t);
    if (t >= 1.f) {
        mFadeDuration = 0.f;
        SetPassResting(kPassUpdate, true);
    }
}

} // namespace kwo::platform
