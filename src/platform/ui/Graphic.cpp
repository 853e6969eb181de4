/*
 * Maps a rectangle from canvas space to screen pixels, and runs the colour fades of drawn
 * controls. CrossFadeColor records a fade and wakes the update pass; Update then moves the tint
 * and puts the pass back to rest at the end.
 */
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
    // Canvas y grows upwards and screen y downwards, so the top edge y1 gives the origin. At scale
    // 2 on a 1000 pixel high screen, y from 100 to 150 becomes top 700, height 100.
    return {x0 * scale, static_cast<float>(screenHeight) - y1 * scale, (x1 - x0) * scale, (y1 - y0) * scale};
}

RectTransform* Graphic::Rect() const
{
    return GetGameObject().GetComponent<RectTransform>();
}

void Graphic::CrossFadeColor(const Color& target, float duration)
{
    // Without a fade record the last target was white and nothing runs.
    const Fade* now = mFade.Get();
    const Color lastTarget = now ? now->to : Color::White();
    const bool running = now && now->duration > 0.f;
    // Asking again for the target of a running fade must not restart it.
    if (target == lastTarget && (running || mTint == target))
        return;
    duration = std::max(0.f, duration);
    if (duration == 0.f) {
        mTint = target;
        if (now || target != Color::White())
            mFade.Make() = Fade{mTint, target, 0.f, 0.f};
        SetPassResting(kPassUpdate, true);
        return;
    }
    // Starting from the current tint avoids a jump when one fade interrupts another.
    mFade.Make() = Fade{mTint, target, duration, 0.f};
    SetPassResting(kPassUpdate, false);
}

void Graphic::Update()
{
    Fade* fade = mFade.Get();
    if (!fade || fade->duration <= 0.f) {
        SetPassResting(kPassUpdate, true);
        return;
    }
    fade->elapsed += Time::UnscaledDeltaTime();
    const float t = std::clamp(fade->elapsed / fade->duration, 0.f, 1.f);
    mTint = Color::Lerp(fade->from, fade->to, t);
    if (t >= 1.f) {
        fade->duration = 0.f;
        SetPassResting(kPassUpdate, true);
    }
}

} // namespace kwo::platform
