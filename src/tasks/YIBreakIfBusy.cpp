#include "tasks/YIBreakIfBusy.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

namespace {
const char kReleaseTag = 0;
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
    if (!corp)
        return true;
    std::lock_guard lock(msLockObj);
    mCorsUniqueId = mIncludeAllCorsFlag ? 0 : cors.UniqueId();
    auto scope = msBusyDict.find(mCorsUniqueId);
    if (scope != msBusyDict.end()) {
        auto record = scope->second.find(mId);
        if (record != scope->second.end() && record->second->mBusyFlag) {
            corp->SetReturnValue(mReturnValue);
            if (mRestartFlag)
                CoroutineScheduler::SetCommand(record->second->mCorpUniqueId, CommandType::RESTART);
            return false;
        }
    }
    std::shared_ptr<Busy>& record = msBusyDict[mCorsUniqueId][mId];
    if (!record)
        record = std::make_shared<Busy>();
    record->mBusyFlag = true;
    record->mCorpUniqueId = corp->UniqueId();
    mBusy = record;
    mCorp = corp;
    mBoundFlag = true;
    // The callback holds this instruction, so the name stays taken until the
    // task ends even when the body lets go of the object at its next yield.
    std::shared_ptr<IYieldInstruction> self = shared_from_this();
    corp->AddFinishedCoRCallback(kwo::FinishedCoRCallback(this, &kReleaseTag, [self](const CorpPtr& c) {
        static_cast<YIBreakIfBusy*>(self.get())->FinishedCoRCallback(c);
    }));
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
    if (!mBoundFlag)
        return;
    mBoundFlag = false;
    if (mBusy)
        mBusy->mBusyFlag = false;
    if (corp)
        corp->RemoveFinishedCoRCallback(kwo::FinishedCoRCallback(this, &kReleaseTag, {}));
    auto scope = msBusyDict.find(mCorsUniqueId);
    if (scope != msBusyDict.end()) {
        auto record = scope->second.find(mId);
        if (record != scope->second.end() && record->second == mBusy)
            scope->second.erase(record);
        if (scope->second.empty())
            msBusyDict.erase(scope);
    }
    mBusy.reset();
    mCorp.reset();
}

bool YIBreakIfBusy::IsBusy(uint64_t scopeKey, const std::string& id)
{
    std::lock_guard lock(msLockObj);
    auto scope = msBusyDict.find(scopeKey);
    if (scope == msBusyDict.end())
        return false;
    auto record = scope->second.find(id);
    return record != scope->second.end() && record->second->mBusyFlag;
}

} // namespace kwo
