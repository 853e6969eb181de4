#include "tasks/CoroutineProperties.h"

#include "tasks/ExceptionText.h"

#include <algorithm>

namespace kwo {

CoroutineProperties::CoroutineProperties(const CoroutineSchedulerPrivateKey&, CoroutineBody coroutine,
                                         LayerType pauseLayer, LayerType stopLayer, LayerType restartLayer)
    : mThisUniqueId(++msUniqueIdCounter)
    , mCoroutine(std::move(coroutine))
    , mCoroutineEnumerator(mCoroutine.NewRunner())
    , mStopLayer(stopLayer)
    , mPauseLayer(pauseLayer)
    , mRestartLayer(restartLayer)
{
}

CoroutineProperties::~CoroutineProperties() = default;

std::string CoroutineProperties::CorExceptionMessage() const { return ExceptionText(mException); }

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
    for (const CorpPtr& child : children)
        child->SetCommand(CommandType::STOP);
    for (const FinishedCoRCallback& callback : callbacks)
        callback(self);
}

void CoroutineProperties::AddFinishedCoRCallback(FinishedCoRCallback callback)
{
    if (std::find(mFinishedCoRCallback.begin(), mFinishedCoRCallback.end(), callback) != mFinishedCoRCallback.end())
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
        SetCommand(CommandType::STOP);
        // A finished callback restarted the task: the new run is active and
        // must not be marked ended by the run that just finished.
        if (generation != mRunGeneration)
            return;
    }
    mActiveFlag = activeFlag;
}

} // namespace kwo
