// Fades a material's "_Color" alpha towards a target at a rate (alpha per
// second), one step per frame, run by the app's first FadeInOut (put one on
// a lasting object of the scene). The colour written is white with the
// faded alpha.
//
//   float from = FadeInOut::Fade(material, 2.f, 0.f);   // out in 0.5 s
//
// When any fade reaches its target every fade of the instance stops: fades
// are meant to run one at a time.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <memory>

namespace kwo::platform {
class Material;
}

namespace kwo {

class FadeInOut : public platform::Behaviour<FadeInOut> {
public:
    struct parameters {
        float alpha = 1.f;
        float targetAlpha = 1.f;
        float waitTime = 0.f;
        std::shared_ptr<platform::Material> thisMaterial;
        platform::Color col{1.f, 1.f, 1.f, 1.f};
        bool isDone = false;
    };

    FadeInOut();

    // Starts the fade and answers the material's alpha at the start; with
    // no instance (or no material) nothing fades and the answer is that
    // alpha (1 without a material).
    static float Fade(std::shared_ptr<platform::Material> mat, float speedInSeconds, float alpha);
    static FadeInOut* Singleton() { return msSingleton.Value().Get(); }
    // Fades running now.
    size_t RunningFades() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    CorRunner FadeCoR(std::shared_ptr<parameters> p);

    static inline platform::PerApp<platform::Ref<FadeInOut>> msSingleton;
    OwnedScheduler mCors;
};

} // namespace kwo
