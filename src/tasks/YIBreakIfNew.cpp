#include "tasks/YIBreakIfNew.h"

#include "tasks/CoroutineScheduler.h"

namespace kwo {

namespace {
const char kReleaseTag = 0;
}

YIBreakIfNew::YIBreakIfNew(std::string id, bool includeAllCorsFlag)
    : mId(std::move(id))
    , mIncludeAllCorsFlag(includeAllCorsFlag)
{
}

YIBreakIfNew::YIBreakIfNew(const YIBreakIfNew& other)
    : IYieldInstruction()
    , mId(other.mId)
    , mIncludeAllCorsFlag(other.mIncludeAllCorsFlag)
{
}

YIBreakIfNew::~YIBreakIfNew()
{
    std::lock_guard lock(msLockObj);
    ReleaseLocked(mCorp.lock());
}

bool YIBreakIfNew::Start(UpdateType, CoroutineScheduler& cors)
{
    const CorpPtr corp = cors.CurrentCorProp();
    if (!corp)
        return true;
    std::lock_guard lock(msLockObj);
    // The same object yielded by another task: its earlier binding is given back first.
    if (mBoundFlag && mCorpUniqueId != corp->UniqueId())
        ReleaseLocked(mCorp.lock());
    mCorsUniqueId = mIncludeAllCorsFlag ? 0 : cors.UniqueId();
    mCorp = corp;
    mCorpUniqueId = corp->UniqueId();
    auto& scope = msBusyDict[mCorsUniqueId];
    auto record = scope.find(mId);
    if (record != scope.end() && record->second.mBusyFlag)
        CoroutineScheduler::SetCommand(record->second.mCorpUniqueId, CommandType::STOP);
    scope[mId] = Busy{true, corp->UniqueId()};
    mBoundFlag = true;
    // The callback holds this instruction, so the name stays taken until the
    // task ends even when the body lets go of the object at its next yield.
    std::shared_ptr<IYieldInstruction> self = shared_from_this();
    corp->AddFinishedCoRCallback(kwo::FinishedCoRCallback(this, &kReleaseTag, [self](const CorpPtr& c) {
        static_cast<YIBreakIfNew*>(self.get())->FinishedCoRCallback(c);
    }));
    return true;
}

void YIBreakIfNew::FinishedCoRCallback(const CorpPtr& corp)
{
    // Removing the callback drops a reference to this object: it must not be
    // destroyed while the lock is held.
    const std::shared_ptr<IYieldInstruction> keep = shared_from_this();
    std::lock_guard lock(msLockObj);
    ReleaseLocked(corp);
}

void YIBreakIfNew::ReleaseLocked(const CorpPtr& corp)
{
    if (!mBoundFlag)
        return;
    mBoundFlag = false;
    if (corp)
        corp->RemoveFinishedCoRCallback(kwo::FinishedCoRCallback(this, &kReleaseTag, {}));
    auto scope = msBusyDict.find(mCorsUniqueId);
    if (scope != msBusyDict.end()) {
        auto record = scope->second.find(mId);
        if (record != scope->second.end() && record->second.mCorpUniqueId == mCorpUniqueId)
            scope->second.erase(record);
        if (scope->second.empty())
            msBusyDict.erase(scope);
    }
    mCorp.reset();
}

uint64_t YIBreakIfNew::HolderOf(uint64_t scopeKey, const std::string& id)
{
    std::lock_guard lock(msLockObj);
    auto scope = msBusyDict.find(scopeKey);
    if (scope == msBusyDict.end())
        return 0;
    auto record = scope->second.find(id);
    return record == scope->second.end() || !record->second.mBusyFlag ? 0 : record->second.mCorpUniqueId;
}

} // namespace kwo
