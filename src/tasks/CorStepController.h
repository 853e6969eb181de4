// Positions a task at step N by stepping it, or restarting and re-stepping
// it, until it has advanced exactly N times, so an animated number can scrub
// a scripted sequence back and forth. It owns a scheduler that holds only
// this task, so each tick of it is one step of the task.
//
// The logic of the ACorStepCtrlScript component, usable without a scene.
#pragma once

#include "tasks/CoroutineScheduler.h"

#include <functional>

namespace kwo {

class CorStepController {
public:
    using BodyFactory = std::function<CoroutineBody()>;

    explicit CorStepController(BodyFactory controlledCoR);
    CorStepController(const CorStepController&) = delete;
    CorStepController& operator=(const CorStepController&) = delete;

    void SetStep(int newStepNr, int stepNrOffset);
    void Dispose() { mCors->Dispose(); }

    int CurStepNr() const { return mCurStepNr; }
    const CorpPtr& AniCorp() const { return mAniCorp; }
    const CorsPtr& Cors() const { return mCors; }

private:
    void TickTimes(long long times);

    BodyFactory mControlledCoR;
    CorsPtr mCors;
    CorpPtr mAniCorp;
    int mCurStepNr = 0;
};

} // namespace kwo
