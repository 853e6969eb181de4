#include "tasks/CoroutineScheduler.h"

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "tasks/ExceptionText.h"
#include "tasks/IYieldInstruction.h"

#include <algorithm>
#include <exception>

namespace kwo {

class CoroutineScheduler::WalkGuard {
public:
    explicit WalkGuard(CoroutineScheduler& cors)
        : mCors(cors)
    {
        ++mCors.mWalkDepth;
    }
    ~WalkGuard()
    {
        if (--mCors.mWalkDepth > 0)
            return;
        // Holes are squeezed out only when they are at least half the list,
        // so a task that ends in its first step does not cost a pass over
        // thousands of others.
        if (mCors.mHoleCount > 0 && mCors.mHoleCount * 2 >= mCors.mCorpsList.size())
            mCors.Compact();
        // Released after the walk: destroying a task may run destructors that
        // come back into the scheduler.
        std::vector<CorpPtr> removed = std::move(mCors.mRemovedDuringWalk);
        mCors.mRemovedDuringWalk.clear();
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    CoroutineScheduler& mCors;
};

class CoroutineScheduler::CurrentGuard {
public:
    CurrentGuard(CoroutineScheduler& cors, CoroutineProperties* corp)
        : mCors(cors)
        , mPrevious(cors.mCurrentCorProp)
    {
        mCors.mCurrentCorProp = corp;
    }
    ~CurrentGuard() { mCors.mCurrentCorProp = mPrevious; }
    CurrentGuard(const CurrentGuard&) = delete;
    CurrentGuard& operator=(const CurrentGuard&) = delete;

private:
    CoroutineScheduler& mCors;
    CoroutineProperties* mPrevious;
};

namespace {

// Marks a step of the current run in progress; restores the outer mark when a
// nested step (a restart inside the step) returns.
class SteppingMark {
public:
    explicit SteppingMark(CoroutineProperties& corp, bool& flag, uint64_t& generation, uint64_t runGeneration)
        : mFlag(flag)
        , mGeneration(generation)
        , mOldFlag(flag)
        , mOldGeneration(generation)
    {
        (void)corp;
        mFlag = true;
        mGeneration = runGeneration;
    }
    ~SteppingMark()
    {
        mFlag = mOldFlag;
        mGeneration = mOldGeneration;
    }
    SteppingMark(const SteppingMark&) = delete;
    SteppingMark& operator=(const SteppingMark&) = delete;

private:
    bool& mFlag;
    uint64_t& mGeneration;
    bool mOldFlag;
    uint64_t mOldGeneration;
};

// Counts a resume of the task; the outermost one releases runners that were
// replaced while their own frame was running.
class ResumeDepth {
public:
    ResumeDepth(int& depth, std::vector<CorRunner>& retired)
        : mDepth(depth)
        , mRetired(retired)
    {
        ++mDepth;
    }
    ~ResumeDepth()
    {
        if (--mDepth == 0 && !mRetired.empty()) {
            std::vector<CorRunner> retired = std::move(mRetired);
            mRetired.clear();
        }
    }
    ResumeDepth(const ResumeDepth&) = delete;
    ResumeDepth& operator=(const ResumeDepth&) = delete;

private:
    int& mDepth;
    std::vector<CorRunner>& mRetired;
};

} // namespace

// ---------------------------------------------------------------- static

struct CoroutineScheduler::AppTasksSlot {
    std::shared_ptr<AppTasks> mTasks = std::make_shared<AppTasks>();
    // The list holds schedulers that hold the table: let them go with the app.
    ~AppTasksSlot()
    {
        std::vector<CorsPtr> list = std::move(mTasks->mCorsInstanceList);
        mTasks->mCorsInstanceList.clear();
    }
};

CoroutineScheduler::AppTasks& CoroutineScheduler::CurrentAppTasks()
{
    return *platform::AppContext::Current().Get<AppTasksSlot>().mTasks;
}

CoroutineScheduler::CoroutineScheduler(const CoroutineSchedulerPrivateKey&)
    : mApp(platform::AppContext::Current().Get<AppTasksSlot>().mTasks)
    , mThisUniqueId(++msUniqueIdCounter)
{
}

CoroutineScheduler::~CoroutineScheduler()
{
    std::vector<CorpPtr> list = std::move(mCorpsList);
    mCorpsList.clear();
    mHoleCount = 0;
    for (const CorpPtr& corp : list) {
        if (!corp || !IsAttachedHere(*corp))
            continue;
        try {
            corp->SetActiveFlag(Key(), false);
        } catch (...) {
            if (platform::IsDevelopmentBuild())
                platform::Log::Error(ExceptionText(std::current_exception()));
        }
        corp->mActiveFlag = false;
        corp->mCorsUniqueId = 0;
        if (!msCommandList.empty())
            msCommandList.erase(corp->mThisUniqueId);
        if (CorpPtr parent = corp->mParentCorp.lock()) {
            auto& children = parent->mChildCorpList;
            children.erase(std::remove(children.begin(), children.end(), corp), children.end());
        }
        corp->mParentCorp.reset();
    }
}

CorsPtr CoroutineScheduler::Create()
{
    return std::make_shared<CoroutineScheduler>(Key());
}

CorpPtr CoroutineScheduler::NewCoroutine(
    CoroutineBody coroutine, LayerType pauseLayer, LayerType stopLayer, LayerType restartLayer)
{
    if (!coroutine)
        return {};
    return std::make_shared<CoroutineProperties>(
        Key(), std::move(coroutine), pauseLayer, stopLayer, restartLayer);
}

bool CoroutineScheduler::PauseCoroutine(const CorpPtr& corp, bool pauseFlag)
{
    if (!corp || !corp->IsActive())
        return false;
    corp->SetCommand(pauseFlag ? CommandType::PAUSE : CommandType::NONE);
    return true;
}

void CoroutineScheduler::SetCommand(uint64_t corPropertiesUniqueId, CommandType command)
{
    msCommandList[corPropertiesUniqueId] = command;
}

bool CoroutineScheduler::HasDeferredCommand(uint64_t corPropertiesUniqueId)
{
    return msCommandList.count(corPropertiesUniqueId) != 0;
}

void CoroutineScheduler::PauseAll(bool pauseFlag)
{
    CurrentAppTasks().mPauseAllFlag = pauseFlag;
}
bool CoroutineScheduler::IsPausedAll()
{
    return CurrentAppTasks().mPauseAllFlag;
}
uint32_t CoroutineScheduler::PauseAllMask()
{
    return CurrentAppTasks().mPauseAllMask;
}
void CoroutineScheduler::SetPauseAllMask(uint32_t mask)
{
    CurrentAppTasks().mPauseAllMask = mask;
}

void CoroutineScheduler::StopAll()
{
    const std::vector<CorsPtr> list = CurrentAppTasks().mCorsInstanceList;
    for (const CorsPtr& cors : list)
        cors->Stop();
}

void CoroutineScheduler::StopAll(uint32_t mask)
{
    const std::vector<CorsPtr> list = CurrentAppTasks().mCorsInstanceList;
    for (const CorsPtr& cors : list)
        cors->Stop(mask);
}

void CoroutineScheduler::RestartAll()
{
    const std::vector<CorsPtr> list = CurrentAppTasks().mCorsInstanceList;
    for (const CorsPtr& cors : list)
        cors->Restart();
}

void CoroutineScheduler::RestartAll(uint32_t mask)
{
    const std::vector<CorsPtr> list = CurrentAppTasks().mCorsInstanceList;
    for (const CorsPtr& cors : list)
        cors->Restart(mask);
}

void CoroutineScheduler::UpdateAll(UpdateType updateType)
{
    const std::vector<CorsPtr> list = CurrentAppTasks().mCorsInstanceList;
    for (const CorsPtr& cors : list)
        cors->Update(updateType);
}

// ---------------------------------------------------------------- instance

CorpPtr CoroutineScheduler::StartCoroutine(
    CoroutineBody coroutine, LayerType pauseLayer, LayerType stopLayer, LayerType restartLayer)
{
    if (!coroutine)
        return {};
    // The owner may drop the scheduler from inside the task's first step.
    const CorsPtr self = weak_from_this().lock();
    CorpPtr corp = NewCoroutine(std::move(coroutine), pauseLayer, stopLayer, restartLayer);
    WalkGuard walk(*this);
    Attach(corp);
    corp->SetActiveFlag(Key(), true);
    UpdateCoroutineInternal(*corp, UpdateType::START);
    return corp;
}

bool CoroutineScheduler::RestartCoroutine(const CorpPtr& corp)
{
    if (!corp)
        return false;
    if (corp->mCorsUniqueId != 0 && !IsAttachedHere(*corp))
        return false;
    const CorsPtr self = weak_from_this().lock();
    const CorpPtr keep = corp;
    WalkGuard walk(*this);
    if (IsAttachedHere(*keep))
        keep->SetCommand(CommandType::STOP);
    // A callback of the stop may have removed it from the list.
    if (!IsAttachedHere(*keep)) {
        if (keep->mCorsUniqueId != 0)
            return false;
        Attach(keep);
    }
    keep->ResetCoroutineEnumerator();
    keep->SetActiveFlag(Key(), true);
    UpdateCoroutineInternal(*keep, UpdateType::START);
    return true;
}

bool CoroutineScheduler::StopCoroutine(const CorpPtr& corp)
{
    if (!corp)
        return false;
    const bool wasActive = corp->IsActive();
    corp->SetCommand(CommandType::STOP);
    return wasActive;
}

void CoroutineScheduler::Update(UpdateType updateType)
{
    if (mApp->mPauseAllFlag || mPauseFlag)
        return;
    const CorsPtr self = weak_from_this().lock();
    WalkGuard walk(*this);
    // Tasks attached during the pass land behind n and wait for the next
    // pass; tasks removed during it leave a hole, so no index moves.
    const size_t n = mCorpsList.size();
    for (size_t i = 0; i < n; ++i) {
        CoroutineProperties* corp = mCorpsList[i].get();
        if (corp && !TryPlainStep(*corp, updateType))
            UpdateCoroutineInternal(*corp, updateType);
    }
}

bool CoroutineScheduler::UpdateCoroutine(const CorpPtr& corp, UpdateType updateType)
{
    if (!corp || !corp->IsActive())
        return false;
    // Stepping a task that another scheduler holds would detach it from
    // there while it stays in that scheduler's list.
    if (!IsAttachedHere(*corp))
        return false;
    const CorsPtr self = weak_from_this().lock();
    const CorpPtr keep = corp;
    WalkGuard walk(*this);
    return UpdateCoroutineInternal(*keep, updateType);
}

void CoroutineScheduler::Stop()
{
    WalkGuard walk(*this);
    const size_t n = mCorpsList.size();
    for (size_t i = 0; i < n; ++i) {
        if (CorpPtr corp = mCorpsList[i])
            corp->SetCommand(CommandType::STOP);
    }
}

void CoroutineScheduler::Stop(uint32_t mask)
{
    WalkGuard walk(*this);
    const size_t n = mCorpsList.size();
    for (size_t i = 0; i < n; ++i) {
        CorpPtr corp = mCorpsList[i];
        if (corp && LayerMatches(corp->mStopLayer, mask))
            corp->SetCommand(CommandType::STOP);
    }
}

void CoroutineScheduler::Restart()
{
    const CorsPtr self = weak_from_this().lock();
    WalkGuard walk(*this);
    const size_t n = mCorpsList.size();
    for (size_t i = 0; i < n; ++i) {
        if (CorpPtr corp = mCorpsList[i])
            RestartCoroutine(corp);
    }
}

void CoroutineScheduler::Restart(uint32_t mask)
{
    const CorsPtr self = weak_from_this().lock();
    WalkGuard walk(*this);
    const size_t n = mCorpsList.size();
    for (size_t i = 0; i < n; ++i) {
        CorpPtr corp = mCorpsList[i];
        if (corp && LayerMatches(corp->mRestartLayer, mask))
            RestartCoroutine(corp);
    }
}

CorpPtr CoroutineScheduler::CurrentCorProp() const
{
    return mCurrentCorProp ? mCurrentCorProp->shared_from_this() : CorpPtr();
}

void CoroutineScheduler::AddToStaticList()
{
    if (IsInStaticList())
        return;
    mApp->mCorsInstanceList.push_back(shared_from_this());
}

void CoroutineScheduler::RemoveFromStaticList()
{
    auto it = std::find_if(mApp->mCorsInstanceList.begin(), mApp->mCorsInstanceList.end(),
        [this](const CorsPtr& cors) { return cors.get() == this; });
    if (it == mApp->mCorsInstanceList.end())
        return;
    // Keep this scheduler alive until the call returns: the list may hold its last reference.
    const CorsPtr self = *it;
    mApp->mCorsInstanceList.erase(it);
}

bool CoroutineScheduler::IsInStaticList() const
{
    return std::any_of(mApp->mCorsInstanceList.begin(), mApp->mCorsInstanceList.end(),
        [this](const CorsPtr& cors) { return cors.get() == this; });
}

void CoroutineScheduler::Dispose()
{
    const CorsPtr self = weak_from_this().lock();
    // A throwing finished callback does not keep the other tasks attached
    // or the scheduler registered; the first exception goes on at the end.
    std::exception_ptr failure;
    {
        WalkGuard walk(*this);
        // Callbacks may attach further tasks; they are removed too.
        for (size_t i = 0; i < mCorpsList.size(); ++i) {
            if (CorpPtr corp = mCorpsList[i]) {
                try {
                    RemoveCorp(*corp);
                } catch (...) {
                    if (!failure)
                        failure = std::current_exception();
                }
            }
        }
    }
    RemoveFromStaticList();
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<CorpPtr> CoroutineScheduler::GetCorpsList() const
{
    std::vector<CorpPtr> list;
    list.reserve(CorpCount());
    for (const CorpPtr& corp : mCorpsList) {
        if (corp)
            list.push_back(corp);
    }
    return list;
}

// ---------------------------------------------------------------- private

void CoroutineScheduler::Attach(const CorpPtr& corp)
{
    corp->mCorsUniqueId = mThisUniqueId;
    corp->mListIndex = mCorpsList.size();
    mCorpsList.push_back(corp);
}

void CoroutineScheduler::Compact()
{
    size_t write = 0;
    for (size_t read = 0; read < mCorpsList.size(); ++read) {
        if (!mCorpsList[read])
            continue;
        mCorpsList[read]->mListIndex = write;
        if (write != read)
            mCorpsList[write] = std::move(mCorpsList[read]);
        ++write;
    }
    mCorpsList.resize(write);
    mHoleCount = 0;
}

void CoroutineScheduler::SetPauseFlag(CoroutineProperties& corp, bool pauseFlag)
{
    corp.mPausedFlag = pauseFlag;
    for (const CorpPtr& child : corp.mChildCorpList)
        child->mParentPausedFlag = pauseFlag;
}

void CoroutineScheduler::RemoveCorp(CoroutineProperties& corp)
{
    const CorpPtr keep = corp.shared_from_this();
    const uint64_t generation = corp.mRunGeneration;
    // A throwing finished callback must not leave the task half removed;
    // its exception goes on once the task is detached.
    std::exception_ptr failure;
    try {
        corp.SetActiveFlag(Key(), false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != corp.mRunGeneration && corp.IsActive()) {
        // A finished callback restarted the task while it was being removed.
        // Removal wins; the new run ends here as well, with its own callbacks.
        try {
            corp.SetActiveFlag(Key(), false);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        corp.mActiveFlag = false;
        if (corp.mCommand != CommandType::STOP)
            corp.mCommand = CommandType::STOP;
    }
    if (IsAttachedHere(corp)) {
        const size_t index = corp.mListIndex;
        if (index < mCorpsList.size() && mCorpsList[index].get() == &corp) {
            mRemovedDuringWalk.push_back(std::move(mCorpsList[index]));
            mCorpsList[index] = nullptr;
            ++mHoleCount;
        }
        corp.mCorsUniqueId = 0;
    }
    if (!msCommandList.empty())
        msCommandList.erase(corp.mThisUniqueId);
    if (CorpPtr parent = corp.mParentCorp.lock()) {
        auto& children = parent->mChildCorpList;
        auto it = std::find(children.begin(), children.end(), keep);
        if (it != children.end())
            children.erase(it);
    }
    corp.mParentCorp.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void CoroutineScheduler::ReportException(CoroutineProperties& corp, const std::exception_ptr& ex)
{
    if (platform::IsDevelopmentBuild())
        platform::Log::Error(ExceptionText(ex) + StackTraceText());
    corp.SetException(Key(), ex);
    try {
        corp.SetActiveFlag(Key(), false);
    } catch (...) {
        // A finished callback threw while the task was being ended for the
        // first exception; that one stays the task's CorException.
        if (platform::IsDevelopmentBuild())
            platform::Log::Error(ExceptionText(std::current_exception()) + StackTraceText());
    }
}

// Forced inline into its one caller: for a task that only waits, a call of
// its own cost about as much as the work it does.
[[gnu::always_inline]] inline CoroutineScheduler::AdvanceResult CoroutineScheduler::AdvanceCaptured(
    CoroutineProperties& corp, UpdateType updateType, uint64_t generation)
{
    try {
        {
            // The finished callbacks of a body that ran out still belong to
            // the task's own step, so they see it as the current task.
            CurrentGuard current(*this, &corp);
            bool more;
            {
                ResumeDepth depth(corp.mResumeDepth, corp.mRetiredRunners);
                more = corp.mCoroutineEnumerator.Advance();
            }
            // The common case (the body yielded) is a plain store on the hot path.
            if (more)
                corp.mActiveFlag = true;
            else
                corp.SetActiveFlag(Key(), false);
        }
        if (corp.mRunGeneration != generation || !corp.IsActive())
            return AdvanceResult::CHECK;
        corp.mInitializedFlag = true;
        const CorValue& value = corp.mCoroutineEnumerator.Current();
        // Nothing ran since the check above, so the step need not look again.
        if (value.kind != CorValue::Kind::INSTRUCTION) [[likely]]
            return AdvanceResult::WAIT;
        // Start() may restart the task and so destroy the runner holding it.
        const std::shared_ptr<IYieldInstruction> instruction = value.instruction;
        bool ok;
        {
            CurrentGuard current(*this, &corp);
            ok = instruction->Start(updateType, *this);
        }
        if (corp.mRunGeneration != generation)
            return AdvanceResult::CHECK;
        if (ok)
            return AdvanceResult::AGAIN;
        if (instruction->IsBreakFamily())
            corp.SetActiveFlag(Key(), false);
        return AdvanceResult::CHECK;
    } catch (...) {
        if (corp.mRunGeneration != generation) {
            // The run that raised it is gone (restarted from a callback); only report it.
            if (platform::IsDevelopmentBuild())
                platform::Log::Error(ExceptionText(std::current_exception()) + StackTraceText());
            return AdvanceResult::CHECK;
        }
        // Ended by its own body or instruction: its callbacks see it as current.
        CurrentGuard current(*this, &corp);
        ReportException(corp, std::current_exception());
        return AdvanceResult::CHECK;
    }
}

// Taken only when StepLoop would pass every check straight to the resume:
// a NORMAL tick, a task not already stepping, initialized and waiting on an
// empty yield, no deferred command, no pause anywhere, command NONE.
[[gnu::always_inline]] inline bool CoroutineScheduler::TryPlainStep(
    CoroutineProperties& corp, UpdateType updateType)
{
    if (updateType != UpdateType::NORMAL || corp.mSteppingFlag || !corp.mInitializedFlag
        || corp.mCommand != CommandType::NONE || corp.mPausedFlag || corp.mParentPausedFlag
        || mApp->mPauseAllFlag || mPauseFlag || !msCommandList.empty()
        || LayerMatches(corp.mPauseLayer, mPauseMask | mApp->mPauseAllMask)
        || corp.mCoroutineEnumerator.Current().kind != CorValue::Kind::EMPTY)
        return false;
    const uint64_t generation = corp.mRunGeneration;
    SteppingMark mark(corp, corp.mSteppingFlag, corp.mSteppingGeneration, generation);
    const AdvanceResult result = AdvanceCaptured(corp, updateType, generation);
    if (result != AdvanceResult::WAIT) [[unlikely]]
        FinishStep(corp, updateType, generation, result);
    return true;
}

// The end of StepLoop's pass after a resume that did not simply wait.
bool CoroutineScheduler::FinishStep(
    CoroutineProperties& corp, UpdateType updateType, uint64_t generation, AdvanceResult result)
{
    if (corp.mRunGeneration != generation)
        return IsAttachedHere(corp);
    if (result == AdvanceResult::AGAIN)
        return StepLoop(corp, updateType, generation, false);
    if (corp.IsActive())
        return true;
    RemoveCorp(corp);
    return false;
}

bool CoroutineScheduler::UpdateCoroutineInternal(CoroutineProperties& corp, UpdateType updateType)
{
    // A task stepping itself from its own body or instruction: its runner is
    // busy, so the inner step does nothing.
    if (corp.mSteppingFlag && corp.mSteppingGeneration == corp.mRunGeneration)
        return IsAttachedHere(corp);
    const uint64_t generation = corp.mRunGeneration;
    SteppingMark mark(corp, corp.mSteppingFlag, corp.mSteppingGeneration, generation);
    return StepLoop(corp, updateType, generation, corp.mInitializedFlag);
}

bool CoroutineScheduler::StepLoop(
    CoroutineProperties& corp, UpdateType updateType, uint64_t generation, bool waitFlag)
{
    for (;;) {
        if (!msCommandList.empty()) {
            auto it = msCommandList.find(corp.mThisUniqueId);
            if (it != msCommandList.end()) {
                const CommandType command = it->second;
                // Deleted before the write, so a command set again by a
                // callback of this one survives for the next step.
                msCommandList.erase(it);
                corp.SetCommand(command);
                if (corp.mRunGeneration != generation)
                    return IsAttachedHere(corp);
            }
        }
        if (mApp->mPauseAllFlag || mPauseFlag)
            return true;
        if (LayerMatches(corp.mPauseLayer, mPauseMask | mApp->mPauseAllMask)
            || corp.mCommand == CommandType::PAUSE) {
            if (!corp.mPausedFlag)
                SetPauseFlag(corp, true);
            return true;
        }
        if (corp.mParentPausedFlag) {
            if (!corp.mPausedFlag)
                SetPauseFlag(corp, true);
            return true;
        }
        if (corp.mPausedFlag)
            SetPauseFlag(corp, false);
        if (corp.mCommand == CommandType::RESTART) {
            RestartCoroutine(corp.shared_from_this());
            return IsAttachedHere(corp);
        }
        if (corp.mCommand == CommandType::STOP) {
            RemoveCorp(corp);
            return false;
        }
        if (waitFlag) {
            const CorValue& value = corp.mCoroutineEnumerator.Current();
            switch (value.kind) {
                [[likely]] case CorValue::Kind::EMPTY : if (updateType != UpdateType::NORMAL) return true;
                break;
            case CorValue::Kind::INSTRUCTION: {
                // Update() may restart the task and so destroy the runner holding it.
                const std::shared_ptr<IYieldInstruction> instruction = value.instruction;
                bool done;
                {
                    CurrentGuard current(*this, &corp);
                    done = instruction->Update(updateType, *this);
                }
                if (corp.mRunGeneration != generation)
                    return IsAttachedHere(corp);
                if (!done)
                    return true;
                break;
            }
            case CorValue::Kind::TASK:
                if (value.task->IsActive())
                    return true;
                break;
            case CorValue::Kind::OTHER:
                break;
            }
        }
        waitFlag = false;
        const AdvanceResult result = AdvanceCaptured(corp, updateType, generation);
        if (result == AdvanceResult::WAIT) [[likely]]
            return true;
        if (corp.mRunGeneration != generation)
            return IsAttachedHere(corp);
        if (result == AdvanceResult::AGAIN)
            continue;
        if (corp.IsActive())
            return true;
        RemoveCorp(corp);
        return false;
    }
}

} // namespace kwo
