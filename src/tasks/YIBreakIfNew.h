// Makes the newest run of a named task win: when a task yields it while an
// older task holds the name, the older one is stopped at its next step and
// the newcomer takes the name and goes on at once.
//
//   co_yield YIBreakIfNew("OnEnableCoR");
//
// Scoped like YIBreakIfBusy (the scheduler, or the whole process). A task
// that ends after being replaced leaves the newer holder's record alone.
#pragma once

#include "tasks/IYieldInstruction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kwo {

class YIBreakIfNew : public IYieldInstruction {
public:
    struct Busy {
        bool mBusyFlag = false;
        uint64_t mCorpUniqueId = 0;
    };

    explicit YIBreakIfNew(std::string id, bool includeAllCorsFlag = false);
    YIBreakIfNew(const YIBreakIfNew& other);
    YIBreakIfNew& operator=(const YIBreakIfNew&) = delete;
    ~YIBreakIfNew() override;

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType, CoroutineScheduler&) override { return false; }

    // The id of the task holding the name in that scope, 0 when none.
    static uint64_t HolderOf(uint64_t scopeKey, const std::string& id);

private:
    void FinishedCoRCallback(const CorpPtr& corp);
    void ReleaseLocked(const CorpPtr& corp);

    static inline std::map<uint64_t, std::map<std::string, Busy>> msBusyDict;
    static inline std::mutex msLockObj;

    std::string mId;
    bool mIncludeAllCorsFlag;
    uint64_t mCorsUniqueId = 0;
    std::weak_ptr<CoroutineProperties> mCorp;
    uint64_t mCorpUniqueId = 0;
    bool mBoundFlag = false;
};

} // namespace kwo
