// The handle and state of one task on a CoroutineScheduler.
//
// A task is shared: the scheduler's list, the code that started it, its
// parent's child list and the instructions that refer to it may all hold it.
// The app asks IsActive() whether a task still runs, reads ReturnValue() for
// its result and CorException() for the exception that ended it. Writing
// Command() follows one rule: once STOP, it stays STOP until a restart; a STOP
// runs down the child tasks first and then the finished callbacks. A callback
// that throws does not keep the rest from running; the first exception is
// passed on once all have run.
#pragma once

#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineSchedulerPrivateKey.h"
#include "tasks/FinishedCoRCallback.h"
#include "tasks/TaskEnums.h"

#include <any>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace kwo {

class CoroutineProperties : public std::enable_shared_from_this<CoroutineProperties> {
public:
    using CommandType = kwo::CommandType;
    using LayerType = kwo::LayerType;

    // Only the scheduler makes tasks (CoroutineScheduler::NewCoroutine / StartCoroutine).
    CoroutineProperties(const CoroutineSchedulerPrivateKey&, CoroutineBody coroutine, LayerType pauseLayer,
        LayerType stopLayer, LayerType restartLayer);
    CoroutineProperties(const CoroutineProperties&) = delete;
    CoroutineProperties& operator=(const CoroutineProperties&) = delete;
    ~CoroutineProperties();

    uint64_t UniqueId() const { return mThisUniqueId; }
    uint64_t CoroutineSchedulerId() const { return mCorsUniqueId; }
    bool IsInitialized() const { return mInitializedFlag; }
    bool IsActive() const { return mActiveFlag && mCommand != CommandType::STOP; }
    bool IsPaused() const { return mPausedFlag; }
    bool IsParentPaused() const { return mParentPausedFlag; }
    const std::exception_ptr& CorException() const { return mException; }
    // The caught exception as text ("" when there is none).
    std::string CorExceptionMessage() const;

    CommandType Command() const { return mCommand; }
    void SetCommand(CommandType value);

    LayerType StopLayer() const { return mStopLayer; }
    void SetStopLayer(LayerType layer) { mStopLayer = layer; }
    LayerType PauseLayer() const { return mPauseLayer; }
    void SetPauseLayer(LayerType layer) { mPauseLayer = layer; }
    LayerType RestartLayer() const { return mRestartLayer; }
    void SetRestartLayer(LayerType layer) { mRestartLayer = layer; }

    const std::any& ReturnValue() const { return mReturnValue; }
    void SetReturnValue(std::any value) { mReturnValue = std::move(value); }

    void AddFinishedCoRCallback(FinishedCoRCallback callback);
    void RemoveFinishedCoRCallback(const FinishedCoRCallback& callback);

    // A fresh runner from the body; Command NONE (bypassing the command rule),
    // not initialized, return value and exception cleared. Safe to call from
    // inside the task's own body: the running execution is kept alive until
    // it has yielded back to the scheduler.
    void ResetCoroutineEnumerator();
    const CorRunner& GetCoroutineEnumerator() const { return mCoroutineEnumerator; }
    const CoroutineBody& GetCoroutine() const { return mCoroutine; }

    void SetParentCorp(const CorpPtr& parentCorp) { mParentCorp = parentCorp; }
    CorpPtr GetParentCorp() const { return mParentCorp.lock(); }
    const std::vector<CorpPtr>& GetChildCorpList() const { return mChildCorpList; }
    std::vector<CorpPtr>& GetChildCorpList() { return mChildCorpList; }

    // Scheduler only.
    void SetActiveFlag(const CoroutineSchedulerPrivateKey&, bool activeFlag);
    void SetCoroutineSchedulerId(const CoroutineSchedulerPrivateKey&, uint64_t uniqueId)
    {
        mCorsUniqueId = uniqueId;
    }
    void SetException(const CoroutineSchedulerPrivateKey&, std::exception_ptr ex)
    {
        mException = std::move(ex);
    }
    void SetInitializedFlag(const CoroutineSchedulerPrivateKey&, bool flag) { mInitializedFlag = flag; }
    void SetPausedFlag(const CoroutineSchedulerPrivateKey&, bool flag) { mPausedFlag = flag; }
    void SetParentPausedFlag(const CoroutineSchedulerPrivateKey&, bool flag) { mParentPausedFlag = flag; }

    // The last task id given out (0 before the first task).
    static uint64_t LastUniqueId() { return msUniqueIdCounter; }

private:
    friend class CoroutineScheduler;

    static inline uint64_t msUniqueIdCounter = 0;

    // Read on every step of the task. Kept together at the front, so a step
    // of a task that only waits touches one or two cache lines of it.
    CorRunner mCoroutineEnumerator;
    // Counts restarts, so a step notices that user code restarted the task under it.
    uint64_t mRunGeneration = 0;
    uint64_t mSteppingGeneration = 0;
    // Runners replaced while their own frame was running (mResumeDepth > 0),
    // parked here instead of being destroyed under that frame.
    std::vector<CorRunner> mRetiredRunners;
    // Nesting depth of resumes of this task.
    int mResumeDepth = 0;
    CommandType mCommand = CommandType::NONE;
    LayerType mPauseLayer;
    bool mInitializedFlag = false;
    bool mActiveFlag = false;
    bool mPausedFlag = false;
    bool mParentPausedFlag = false;
    // Set while a step of this run (mSteppingGeneration) is in progress, so
    // that a task stepping itself from its own body or instruction is not
    // resumed re-entrantly.
    bool mSteppingFlag = false;

    uint64_t mThisUniqueId;
    std::vector<CorpPtr> mChildCorpList;
    CoroutineBody mCoroutine;
    std::vector<FinishedCoRCallback> mFinishedCoRCallback;
    LayerType mStopLayer;
    LayerType mRestartLayer;
    std::any mReturnValue;
    std::exception_ptr mException;
    std::weak_ptr<CoroutineProperties> mParentCorp;
    uint64_t mCorsUniqueId = 0;
    // Slot in the list of the scheduler that holds the task.
    size_t mListIndex = 0;
};

} // namespace kwo
