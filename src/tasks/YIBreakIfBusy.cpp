/*
 * Lets one task at a time hold a name within a scope and ends a task that asks for a name already
 * held. Start() either takes the name and lets the task go on, or sets the return value and
 * answers false. The finish callback and the destructor both give the name back through
 * ReleaseLocked(), called with msLockObj held.
 */
#include "tasks/YIBreakIfBusy.h"

#include "tasks/BusyNames.h"
#include "tasks/CoroutineScheduler.h"

namespace kwo {

namespace {
// Its address, not its value, identifies the finish callback in Start() and ReleaseLocked().
const char kBreakIfBusyTag = 0;
}

YIBreakIfBusy::YIBreakIfBusy(std::string id, bool includeAllCorsFlag, std::any returnValue, bool restartFlag)
    : YIBreak(std::move(returnValue))
    , mId(std::move(id))
    , mIncludeAllCorsFlag(includeAllCorsFlag)
    , mRestartFlag(restartFlag)
{
}

// A copy is a fresh instruction with the same settings; a name taken by the
// original stays with the original.
YIBreakIfBusy::YIBreakIfBusy(const YIBreakIfBusy& other)
    : YIBreak(other.mReturnValue)
    , mId(other.mId)
    , mIncludeAllCorsFlag(other.mIncludeAllCorsFlag)
    , mRestartFlag(other.mRestartFlag)
{
}

YIBreakIfBusy::~YIBreakIfBusy()
{
    std::lock_guard lock(msLockObj);
    ReleaseLocked(mCorp.lock());
}

bool YIBreakIfBusy::Start(UpdateType, CoroutineScheduler& cors)
{
    const CorpPtr corp = cors.CurrentCorProp();
    // Without a running task nobody could hold the name, so it is not taken.
    if (!corp)
        return true;
    std::lock_guard lock(msLockObj);
    mCorsUniqueId = busy_names::ScopeKey(mIncludeAllCorsFlag, cors);
    const auto* holder = busy_names::Find(msBusyDict, mCorsUniqueId, mId);
    // If task 7 holds the name and task 9 asks for it in the same scope, 9 ends with mReturnValue;
    // with mRestartFlag set, 7 is also sent RESTART.
    if (holder && (*holder)->mBusyFlag) {
        corp->SetReturnValue(mReturnValue);
        if (mRestartFlag)
            CoroutineScheduler::SetCommand((*holder)->mCorpUniqueId, CommandType::RESTART);
        return false;
    }
    std::shared_ptr<Busy>& record = msBusyDict[mCorsUniqueId][mId];
    if (!record)
        record = std::make_shared<Busy>();
    record->mBusyFlag = true;
    record->mCorpUniqueId = corp->UniqueId();
    mBusy = record;
    mCorp = corp;
    mBoundFlag = true;
    busy_names::HoldUntilFinished(*this, corp, &kBreakIfBusyTag, &YIBreakIfBusy::FinishedCoRCallback);
    return true;
}

void YIBreakIfBusy::FinishedCoRCallback(const CorpPtr& corp)
{
    // Removing the callback drops a reference to this object: it must not be
    // destroyed while the lock is held.
    const std::shared_ptr<IYieldInstruction> keep = shared_from_this();
    std::lock_guard lock(msLockObj);
    ReleaseLocked(corp);
}

void YIBreakIfBusy::ReleaseLocked(const CorpPtr& corp)
{
    // The callback and the destructor can both get here; the second call must not free a name
    // taken again since.
    if (!mBoundFlag)
        return;
    mBoundFlag = false;
    if (mBusy)
        mBusy->mBusyFlag = false;
    busy_names::LetGo(*this, corp, &kBreakIfBusyTag);
    // Compares record identity, so this must run before mBusy is reset.
    busy_names::Erase(msBusyDict, mCorsUniqueId, mId, [this](const auto& record) { return record == mBusy; });
    mBusy.reset();
    mCorp.reset();
}

bool YIBreakIfBusy::IsBusy(uint64_t scopeKey, const std::string& id)
{
    std::lock_guard lock(msLockObj);
    const auto* record = busy_names::Find(msBusyDict, scopeKey, id);
    return record && (*record)->mBusyFlag;
}

} // namespace kwo
