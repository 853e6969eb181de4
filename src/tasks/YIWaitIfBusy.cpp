#include "tasks/YIWaitIfBusy.h"

#include "tasks/BusyNames.h"
#include "tasks/CoroutineScheduler.h"

namespace kwo {

namespace {
const char kWaitIfBusyTag = 0;
}

YIWaitIfBusy::YIWaitIfBusy(std::string id, bool includeAllCorsFlag, PriorityType priority)
    : mId(std::move(id))
    , mIncludeAllCorsFlag(includeAllCorsFlag)
    , mPriority(priority)
{
    // Out-of-range values would index past the counters.
    if (static_cast<int32_t>(mPriority) < 0 || static_cast<int32_t>(mPriority) > 2)
        mPriority = PriorityType::LOW;
}

YIWaitIfBusy::YIWaitIfBusy(const YIWaitIfBusy& other)
    : IYieldInstruction()
    , mId(other.mId)
    , mIncludeAllCorsFlag(other.mIncludeAllCorsFlag)
    , mPriority(other.mPriority)
{
}

YIWaitIfBusy::~YIWaitIfBusy()
{
    std::lock_guard lock(msLockObj);
    ReleaseLocked(mCorp.lock());
}

bool YIWaitIfBusy::Start(UpdateType, CoroutineScheduler& cors)
{
    const CorpPtr corp = cors.CurrentCorProp();
    if (!corp)
        return true;
    std::lock_guard lock(msLockObj);
    // Yielded again while still bound: the earlier claim is given back first,
    // so the counters count each task once.
    ReleaseLocked(mCorp.lock());
    mCorp = corp;
    mBoundFlag = true;
    busy_names::HoldUntilFinished(*this, corp, &kWaitIfBusyTag, &YIWaitIfBusy::FinishedCoRCallback);
    mCorsUnique = busy_names::ScopeKey(mIncludeAllCorsFlag, cors);
    const auto priority = static_cast<size_t>(mPriority);
    auto& scope = msBusyDict[mCorsUnique];
    auto record = scope.find(mId);
    if (record != scope.end()) {
        mBusy = record->second;
        mBusy->mPriorityArray[priority] += 1;
        if (mBusy->mBusyFlag || HigherPriorityWaitsLocked()) {
            mBusy->mWaitingCounter += 1;
            mWaitingFlag = true;
            return false;
        }
        mBusy->mBusyFlag = true;
        return true;
    }
    mBusy = std::make_shared<Busy>();
    mBusy->mBusyFlag = true;
    mBusy->mPriorityArray[priority] = 1;
    scope[mId] = mBusy;
    return true;
}

// Runs on any tick type. Among queued tasks of equal priority, the one whose Update comes first
// after the release gets the name.
bool YIWaitIfBusy::Update(UpdateType, CoroutineScheduler&)
{
    std::lock_guard lock(msLockObj);
    // Released while queued: no claim is left to wait for.
    if (!mWaitingFlag || !mBusy)
        return true;
    if (mBusy->mBusyFlag || HigherPriorityWaitsLocked())
        return false;
    mBusy->mBusyFlag = true;
    mBusy->mWaitingCounter -= 1;
    mWaitingFlag = false;
    return true;
}

// Needs mBusy to be set. Both callers test mBusyFlag first, so the counts seen here belong to
// waiting tasks. For HIGH the loop starts at 3 and has nothing to check.
bool YIWaitIfBusy::HigherPriorityWaitsLocked() const
{
    for (size_t i = static_cast<size_t>(mPriority) + 1; i < mBusy->mPriorityArray.size(); ++i) {
        if (mBusy->mPriorityArray[i] > 0)
            return true;
    }
    return false;
}

void YIWaitIfBusy::Release()
{
    // Unlike shared_from_this, this gives an empty pointer instead of throwing when no shared_ptr
    // owns the object.
    const std::shared_ptr<IYieldInstruction> keep = weak_from_this().lock();
    std::lock_guard lock(msLockObj);
    ReleaseLocked(mCorp.lock());
}

int32_t YIWaitIfBusy::WaitingCounter() const
{
    std::lock_guard lock(msLockObj);
    return mBusy ? mBusy->mWaitingCounter : 0;
}

void YIWaitIfBusy::FinishedCoRCallback(const CorpPtr& corp)
{
    // Removing the callback drops a reference to this object: it must not be
    // destroyed while the lock is held.
    const std::shared_ptr<IYieldInstruction> keep = shared_from_this();
    std::lock_guard lock(msLockObj);
    ReleaseLocked(corp);
}

void YIWaitIfBusy::ReleaseLocked(const CorpPtr& corp)
{
    if (!mBoundFlag)
        return;
    mBoundFlag = false;
    if (mBusy) {
        if (mWaitingFlag) {
            mWaitingFlag = false;
            mBusy->mWaitingCounter -= 1;
        } else {
            mBusy->mBusyFlag = false;
        }
        mBusy->mPriorityArray[static_cast<size_t>(mPriority)] -= 1;
        if (!mBusy->mBusyFlag && mBusy->mWaitingCounter <= 0)
            busy_names::Erase(
                msBusyDict, mCorsUnique, mId, [this](const auto& record) { return record == mBusy; });
    }
    busy_names::LetGo(*this, corp, &kWaitIfBusyTag);
    mCorp.reset();
}

} // namespace kwo
