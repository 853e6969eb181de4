#include "tasks/CoroutineProperties.h"

#include "tasks/ExceptionText.h"

#include <algorithm>

namespace kwo {

CoroutineProperties::CoroutineProperties(const CoroutineSchedulerPrivateKey&, CoroutineBody coroutine,
    LayerType pauseLayer, LayerType stopLayer, LayerType restartLayer)
    : mPauseLayer(pauseLayer)
    , mThisUniqueId(++msUniqueIdCounter)
    , mCoroutine(std::move(coroutine))
    , mStopLayer(stopLayer)
    , mRestartLayer(restartLayer)
{
    // The runner sits in front of the body it comes from (see the header).
    mCoroutineEnumerator = mCoroutine.NewRunner();
}

CoroutineProperties::~CoroutineProperties() = default;

std::string CoroutineProperties::CorExceptionMessage() const
{
    return ExceptionText(mException);
}

void CoroutineProperties::SetCommand(CommandType value)
{
    if (mCommand == CommandType::STOP)
        return;
    mCommand = value;
    if (value != CommandType::STOP)
        return;
    // Callbacks may drop the last outside reference to this task.
    CorpPtr self = shared_from_this();
    // Both lists are copied: children leave the list and callbacks remove
    // themselves while we walk, and every callback registered now must run.
    const std::vector<FinishedCoRCallback> callbacks = mFinishedCoRCallback;
    const std::vector<CorpPtr> children = mChildCorpList;
    // A throwing callback must not cut the stop short: the command is STOP
    // already, so whatever is skipped now (a child's stop, a name release)
    // would never happen. The first exception goes on once all have run.
    std::exception_ptr first;
    for (const CorpPtr& child : children) {
        try {
            child->SetCommand(CommandType::STOP);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    for (const FinishedCoRCallback& callback : callbacks) {
        try {
            callback(self);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void CoroutineProperties::AddFinishedCoRCallback(FinishedCoRCallback callback)
{
    if (std::find(mFinishedCoRCallback.begin(), mFinishedCoRCallback.end(), callback)
        != mFinishedCoRCallback.end())
        return;
    mFinishedCoRCallback.push_back(std::move(callback));
}

void CoroutineProperties::RemoveFinishedCoRCallback(const FinishedCoRCallback& callback)
{
    auto it = std::find(mFinishedCoRCallback.begin(), mFinishedCoRCallback.end(), callback);
    if (it != mFinishedCoRCallback.end())
        mFinishedCoRCallback.erase(it);
}

void CoroutineProperties::ResetCoroutineEnumerator()
{
    CorRunner fresh = mCoroutine.NewRunner();
    if (mResumeDepth > 0)
        mRetiredRunners.push_back(std::move(mCoroutineEnumerator));
    mCoroutineEnumerator = std::move(fresh);
    ++mRunGeneration;
    mCommand = CommandType::NONE;
    mInitializedFlag = false;
    mReturnValue.reset();
    mException = nullptr;
}

void CoroutineProperties::SetActiveFlag(const CoroutineSchedulerPrivateKey&, bool activeFlag)
{
    if (!activeFlag) {
        const uint64_t generation = mRunGeneration;
        try {
            SetCommand(CommandType::STOP);
        } catch (...) {
            // Ended all the same; the callback's exception goes on.
            if (generation == mRunGeneration)
                mActiveFlag = false;
            throw;
        }
        // A finished callback restarted the task: the new run is active and
        // must not be marked ended by the run that just finished.
        if (generation != mRunGeneration)
            return;
    }
    mActiveFlag = activeFlag;
}

} // namespace kwo
