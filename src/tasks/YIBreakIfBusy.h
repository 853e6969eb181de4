// Lets one run at a time of a named handler go on: a task that yields it as
// its first act while another task holds the name ends at once (with the
// given return value), like a second tap on a busy button.
//
//   co_yield YIBreakIfBusy("LoginCoR");
//
// The name is scoped to the yielding task's scheduler, or shared by the whole
// process with includeAllCorsFlag. With restartFlag the busy holder is
// restarted at its next step instead. The holder gives the name back when it
// ends, is stopped or restarts (a finished callback), or when this object is
// destroyed while still bound. The registry is process-wide and locked.
#pragma once

#include "tasks/YIBreak.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kwo {

class YIBreakIfBusy : public YIBreak {
public:
    struct Busy {
        bool mBusyFlag = false;
        uint64_t mCorpUniqueId = 0;
    };

    explicit YIBreakIfBusy(
        std::string id, bool includeAllCorsFlag = false, std::any returnValue = {}, bool restartFlag = false);
    YIBreakIfBusy(const YIBreakIfBusy& other);
    YIBreakIfBusy& operator=(const YIBreakIfBusy&) = delete;
    ~YIBreakIfBusy() override;

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType, CoroutineScheduler&) override { return false; }

    // Whether the name is held in that scope (0 = process-wide).
    static bool IsBusy(uint64_t scopeKey, const std::string& id);

private:
    void FinishedCoRCallback(const CorpPtr& corp);
    void ReleaseLocked(const CorpPtr& corp);

    static inline std::map<uint64_t, std::map<std::string, std::shared_ptr<Busy>>> msBusyDict;
    static inline std::mutex msLockObj;

    std::string mId;
    bool mIncludeAllCorsFlag;
    bool mRestartFlag;
    std::shared_ptr<Busy> mBusy;
    uint64_t mCorsUniqueId = 0;
    std::weak_ptr<CoroutineProperties> mCorp;
    bool mBoundFlag = false;
};

} // namespace kwo
