// The app's cooperative, single-threaded task scheduler.
//
// An owner creates one with CoroutineScheduler::Create(), starts task bodies
// on it, ticks it once per frame with Update(UpdateType::NORMAL) and calls
// Dispose() when it is destroyed. A task's first step runs inside
// StartCoroutine(); after that one step runs per tick, and what the task
// yielded decides when it goes on. Tasks started from inside a task (through
// YIStartCoroutine) are its children: stopping or pausing the parent passes
// down to them.
//
// Static operations (StopAll, PauseAll, deferred SetCommand, ...) act on all
// schedulers of the current app (AppContext) registered with
// AddToStaticList(); a scheduler belongs to the app that was current when
// it was made, so pausing one phone's tasks leaves the other's running.
// Nothing here takes a lock: schedulers and tasks belong to the thread that
// ticks them.
#pragma once

#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineProperties.h"
#include "tasks/CoroutineSchedulerPrivateKey.h"
#include "tasks/TaskEnums.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kwo {

class CoroutineScheduler : public std::enable_shared_from_this<CoroutineScheduler> {
public:
    using UpdateType = kwo::UpdateType;
    using CommandType = kwo::CommandType;
    using LayerType = kwo::LayerType;
    using CoroutineSchedulerPrivateKey = kwo::CoroutineSchedulerPrivateKey;

    explicit CoroutineScheduler(const CoroutineSchedulerPrivateKey&);
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;
    // Tasks still attached are removed (stopped, callbacks run) so no handle
    // keeps reporting a task as running on a scheduler that is gone.
    ~CoroutineScheduler();

    // ---- static operations ----
    static CorsPtr Create();
    [[nodiscard]] static CorpPtr NewCoroutine(CoroutineBody coroutine, LayerType pauseLayer = LayerType::NONE,
        LayerType stopLayer = LayerType::NONE, LayerType restartLayer = LayerType::NONE);
    static bool PauseCoroutine(const CorpPtr& corp, bool pauseFlag);
    static void SetCommand(uint64_t corPropertiesUniqueId, CommandType command);
    static void StopAll();
    static void StopAll(uint32_t mask);
    static void RestartAll();
    static void RestartAll(uint32_t mask);
    static void UpdateAll(UpdateType updateType);
    static void PauseAll(bool pauseFlag);
    static bool IsPausedAll();
    static uint32_t PauseAllMask();
    static void SetPauseAllMask(uint32_t mask);
    // The last scheduler id given out (0 before the first scheduler).
    static uint64_t LastUniqueId() { return msUniqueIdCounter; }
    static bool HasDeferredCommand(uint64_t corPropertiesUniqueId);

    // ---- instance operations ----
    uint64_t UniqueId() const { return mThisUniqueId; }

    CorpPtr StartCoroutine(CoroutineBody coroutine, LayerType pauseLayer = LayerType::NONE,
        LayerType stopLayer = LayerType::NONE, LayerType restartLayer = LayerType::NONE);
    bool RestartCoroutine(const CorpPtr& corp);
    bool StopCoroutine(const CorpPtr& corp);
    void Update(UpdateType updateType);
    bool UpdateCoroutine(const CorpPtr& corp, UpdateType updateType);
    void Stop();
    void Stop(uint32_t mask);
    void Restart();
    void Restart(uint32_t mask);
    void Pause(bool pauseFlag) { mPauseFlag = pauseFlag; }
    bool IsPaused() const { return mPauseFlag; }
    uint32_t PauseMask() const { return mPauseMask; }
    void SetPauseMask(uint32_t mask) { mPauseMask = mask; }
    // The task whose body or instruction is running at this moment, else empty.
    CorpPtr CurrentCorProp() const;
    void AddToStaticList();
    void RemoveFromStaticList();
    void Dispose();

    // The attached tasks in list order.
    std::vector<CorpPtr> GetCorpsList() const;
    size_t CorpCount() const { return mCorpsList.size() - mHoleCount; }
    bool IsInStaticList() const;

private:
    // Marks the state of nested steps and ticks so that tasks removed while
    // the list is being walked keep their slot (as an empty hole) and stay
    // alive until the walk is over.
    class WalkGuard;
    // Restores the previous CurrentCorProp when a nested step returns or throws.
    class CurrentGuard;

    bool UpdateCoroutineInternal(CoroutineProperties& corp, UpdateType updateType);
    // What a resume of a task leaves its step to do.
    enum class AdvanceResult : uint8_t {
        AGAIN, // an instruction let the task go on in the same step
        WAIT, // same run, still active, waiting: the step is over
        CHECK, // anything else: the step looks at the task's state again
    };
    AdvanceResult AdvanceCaptured(CoroutineProperties& corp, UpdateType updateType, uint64_t generation);
    // The body of a step, under the caller's stepping mark.
    bool StepLoop(CoroutineProperties& corp, UpdateType updateType, uint64_t generation, bool waitFlag);
    // The step of a task that waits on an empty yield with nothing pending,
    // without the checks that cannot apply; false (nothing done) otherwise.
    bool TryPlainStep(CoroutineProperties& corp, UpdateType updateType);
    bool FinishStep(
        CoroutineProperties& corp, UpdateType updateType, uint64_t generation, AdvanceResult result);
    void ReportException(CoroutineProperties& corp, const std::exception_ptr& ex);
    void SetPauseFlag(CoroutineProperties& corp, bool pauseFlag);
    void Attach(const CorpPtr& corp);
    void RemoveCorp(CoroutineProperties& corp);
    void Compact();
    bool IsAttachedHere(const CoroutineProperties& corp) const { return corp.mCorsUniqueId == mThisUniqueId; }
    static CoroutineSchedulerPrivateKey Key() { return {}; }

    // What the static operations act on, one per app.
    struct AppTasks {
        std::vector<CorsPtr> mCorsInstanceList;
        bool mPauseAllFlag = false;
        uint32_t mPauseAllMask = 0;
    };
    struct AppTasksSlot;
    static AppTasks& CurrentAppTasks();

    // Deferred commands are keyed by task ids, which are unique in the
    // process, so one table serves every app (as the name registries of the
    // yield instructions do).
    static inline std::unordered_map<uint64_t, CommandType> msCommandList;
    static inline uint64_t msUniqueIdCounter = 0;

    // Held so that a scheduler outliving its app still has a table to use.
    std::shared_ptr<AppTasks> mApp;
    uint64_t mThisUniqueId;
    std::vector<CorpPtr> mCorpsList;
    bool mPauseFlag = false;
    uint32_t mPauseMask = 0;
    CoroutineProperties* mCurrentCorProp = nullptr;

    size_t mHoleCount = 0;
    int mWalkDepth = 0;
    // Tasks removed during a walk; released when the outermost walk ends.
    std::vector<CorpPtr> mRemovedDuringWalk;
};

} // namespace kwo
