/*
 * Turns a requested step number into scheduler calls: forward ticks the difference, backward
 * replays from a restart, and zero or below stops the task. Every count relies on RestartCoroutine
 * running the first step itself.
 */
#include "tasks/CorStepController.h"

#include <algorithm>
#include <limits>

namespace kwo {

CorStepController::CorStepController(BodyFactory controlledCoR)
    : mControlledCoR(std::move(controlledCoR))
    , mCors(CoroutineScheduler::Create())
{
}

void CorStepController::TickTimes(long long times)
{
    for (long long i = 0; i < times; ++i)
        mCors->Update(UpdateType::NORMAL);
}

void CorStepController::SetStep(int newStepNr, int stepNrOffset)
{
    if (!mAniCorp) {
        // Made on the first call; while the factory gives an empty body, each later call asks it
        // again.
        mAniCorp = CoroutineScheduler::NewCoroutine(mControlledCoR ? mControlledCoR() : CoroutineBody());
        mCurStepNr = 0;
        // An empty body gives no task; there is nothing to position.
        if (!mAniCorp)
            return;
    }
    // Summed wide so that extreme scene values cannot overflow.
    const long long n = static_cast<long long>(newStepNr) + stepNrOffset;
    const int target = static_cast<int>(std::clamp<long long>(n, 0, std::numeric_limits<int>::max()));
    if (mCurStepNr == target)
        return;
    if (target == 1) {
        mCors->RestartCoroutine(mAniCorp);
    } else if (n <= 0) {
        mAniCorp->SetCommand(CommandType::STOP);
    } else if (mCurStepNr < target) {
        // A task never started, stopped or run out has nothing to continue, so from 0 to 4 means a
        // restart plus three ticks.
        if (!mAniCorp->IsActive()) {
            mCors->RestartCoroutine(mAniCorp);
            mCurStepNr = 1;
        }
        TickTimes(static_cast<long long>(target) - mCurStepNr);
    } else {
        mCors->RestartCoroutine(mAniCorp);
        // Going from 5 back to 3, the restart is step 1 and two ticks follow.
        TickTimes(static_cast<long long>(target) - 1);
    }
    mCurStepNr = target;
}

} // namespace kwo
