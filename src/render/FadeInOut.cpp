/*
 * Moves a material's alpha to its target in a coroutine that the registered instance's Update
 * drives. Fade checks its input, puts the state in a shared block that also holds the material,
 * and starts FadeCoR with it. Each pass of FadeCoR takes one step and yields until the next.
 */
#include "render/FadeInOut.h"

#include "platform/base/Time.h"
#include "platform/render/Material.h"
#include "tasks/CoroutineScheduler.h"

#include <cmath>

namespace kwo {

using namespace platform;

FadeInOut::FadeInOut() = default;

void FadeInOut::Awake()
{
    if (!msSingleton.Value())
        msSingleton = Ref<FadeInOut>(this);
}

void FadeInOut::OnDestroy()
{
    // Another instance going away must not unregister the one in use.
    if (msSingleton.Value().Get() == this)
        msSingleton = Ref<FadeInOut>();
    mCors->Stop();
}

void FadeInOut::Update()
{
    mCors->Update(kwo::UpdateType::NORMAL);
}

size_t FadeInOut::RunningFades() const
{
    return mCors->CorpCount();
}

float FadeInOut::Fade(std::shared_ptr<Material> mat, float speedInSeconds, float alpha)
{
    if (!mat)
        return 1.f;
    const float start = mat->GetColor().a;
    FadeInOut* self = Singleton();
    if (!self)
        return start;
    auto p = std::make_shared<parameters>();
    p->alpha = start;
    p->targetAlpha = alpha;
    p->waitTime = speedInSeconds;
    p->thisMaterial = std::move(mat);
    self->mCors->StartCoroutine(CoroutineBody::Bind(Ref<FadeInOut>(self), &FadeInOut::FadeCoR, p));
    return start;
}

CorRunner FadeInOut::FadeCoR(std::shared_ptr<parameters> p)
{
    // The first step comes with the next frame, so a fade lasts its time.
    co_yield nullptr;
    for (;;) {
        const float current = p->thisMaterial->GetColor().a;
        if (current == p->targetAlpha)
            break;
        // waitTime is a rate: 2 with a frame of 0.125 s gives a step of 0.25, so 1 to 0 takes four
        // steps.
        const float step = Time::DeltaTime() * p->waitTime;
        // Landing exactly on the target lets the equality tests end the loop; stepping past it
        // would swing around it.
        if (std::fabs(p->targetAlpha - p->alpha) <= step)
            p->alpha = p->targetAlpha;
        else
            p->alpha += p->alpha < p->targetAlpha ? step : -step;
        p->col = {1.f, 1.f, 1.f, p->alpha};
        p->thisMaterial->SetColor(p->col);
        if (p->alpha == p->targetAlpha)
            break;
        co_yield nullptr;
    }
    p->isDone = true;
    // One fade done ends them all.
    mCors->Stop();
}

} // namespace kwo
