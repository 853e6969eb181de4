#include "tasks/YIBreakIfNew.h"

#include "tasks/BusyNames.h"
#include "tasks/CoroutineScheduler.h"

namespace kwo {

namespace {
const char kBreakIfNewTag = 0;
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
    // When the task is already gone, lock() gives an empty pointer, and the registry entry is
    // still given back.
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
    mCorsUniqueId = busy_names::ScopeKey(mIncludeAllCorsFlag, cors);
    mCorp = corp;
    mCorpUniqueId = corp->UniqueId();
    auto& scope = msBusyDict[mCorsUniqueId];
    auto record = scope.find(mId);
    if (record != scope.end() && record->second.mBusyFlag)
        CoroutineScheduler::SetCommand(record->second.mCorpUniqueId, CommandType::STOP);
    scope[mId] = Busy{true, corp->UniqueId()};
    mBoundFlag = true;
    busy_names::HoldUntilFinished(*this, corp, &kBreakIfNewTag, &YIBreakIfNew::FinishedCoRCallback);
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
    busy_names::LetGo(*this, corp, &kBreakIfNewTag);
    busy_names::Erase(msBusyDict, mCorsUniqueId, mId,
        [this](const Busy& record) { return record.mCorpUniqueId == mCorpUniqueId; });
    mCorp.reset();
}

uint64_t YIBreakIfNew::HolderOf(uint64_t scopeKey, const std::string& id)
{
    std::lock_guard lock(msLockObj);
    const Busy* record = busy_names::Find(msBusyDict, scopeKey, id);
    return record && record->mBusyFlag ? record->mCorpUniqueId : 0;
}

} // namespace kwo
