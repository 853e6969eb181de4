/*
 * Passes its step fields to a CorStepController at start, late in each frame and at once from the
 * setters, each time through the virtual SetStep, which a derived class can override.
 */
#include "tasks/ACorStepCtrlScript.h"

namespace kwo {

// The controller gets a lambda because ControlledCoR is still pure virtual while this constructor
// runs.
ACorStepCtrlScript::ACorStepCtrlScript()
    : mCtrl([this] { return ControlledCoR(); })
{
}

void ACorStepCtrlScript::SetStepNr(int stepNr)
{
    StepNr = stepNr;
    SetStep(stepNr, StepNrOffset);
}

void ACorStepCtrlScript::SetStepNr(int stepNr, int stepNrOffset)
{
    StepNr = stepNr;
    SetStep(stepNr, stepNrOffset);
}

void ACorStepCtrlScript::Start()
{
    SetStep(StepNr, StepNrOffset);
}

void ACorStepCtrlScript::LateUpdate()
{
    SetStep(StepNr, StepNrOffset);
}

void ACorStepCtrlScript::OnDestroy()
{
    mCtrl.Dispose();
}

void ACorStepCtrlScript::SetStep(int newStepNr, int stepNrOffset)
{
    mCtrl.SetStep(newStepNr, stepNrOffset);
}

} // namespace kwo
