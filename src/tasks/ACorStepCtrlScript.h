// An abstract component that drives its task by step number: at start and
// late in every frame its task is positioned at StepNr + StepNrOffset (see
// CorStepController), so animating StepNr scrubs the sequence.
//
//   class IntroSteps : public platform::Behaviour<IntroSteps, ACorStepCtrlScript> {
//   protected:
//       CoroutineBody ControlledCoR() override { return CoroutineBody([this] { return IntroCoR(); }); }
//   };
//
// A copied component gets a scheduler and task of its own.
#pragma once

#include "platform/scene/Behaviour.h"
#include "tasks/CorStepController.h"

namespace kwo {

class ACorStepCtrlScript : public platform::Behaviour<ACorStepCtrlScript> {
public:
    int StepNr = 1;
    int StepNrOffset = 0;

    void SetStepNr(int stepNr);
    void SetStepNr(int stepNr, int stepNrOffset);

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    const CorsPtr& Cors() const { return mCtrl.Cors(); }
    const CorpPtr& AniCorp() const { return mCtrl.AniCorp(); }
    int CurStepNr() const { return mCtrl.CurStepNr(); }

protected:
    ACorStepCtrlScript();
    KWO_SCENE_FIELDS(ACorStepCtrlScript, platform::Component, StepNr, StepNrOffset)

    virtual CoroutineBody ControlledCoR() = 0;
    virtual void SetStep(int newStepNr, int stepNrOffset);

private:
    CorStepController mCtrl;
};

} // namespace kwo
