// A name-based lock with a queue ordered by priority: the task that yields
// it takes the name, or waits until the holder gives it back and no task of
// a higher priority is still interested.
//
//   co_yield std::make_shared<YIWaitIfBusy>("Camera", false, YIWaitIfBusy::PriorityType::HIGH);
//
// The name is given back when the task ends, is stopped or restarts, when
// Release() is called, or when this object is destroyed while still bound; a
// queued task that is stopped leaves the queue the same way. Scoped like
// YIBreakIfBusy; the registry is process-wide and locked.
#pragma once

#include "tasks/IYieldInstruction.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kwo {

class YIWaitIfBusy : public IYieldInstruction {
public:
    enum class PriorityType : int32_t { LOW = 0, MEDIUM = 1, HIGH = 2 };

    struct Busy {
        bool mBusyFlag = false;
        // How many tasks holding or waiting for the name have each priority.
        std::array<int32_t, 3> mPriorityArray{};
        int32_t mWaitingCounter = 0;
    };

    explicit YIWaitIfBusy(
        std::string id, bool includeAllCorsFlag = false, PriorityType priority = PriorityType::LOW);
    YIWaitIfBusy(const YIWaitIfBusy& other);
    YIWaitIfBusy& operator=(const YIWaitIfBusy&) = delete;
    ~YIWaitIfBusy() override;

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType updateType, CoroutineScheduler& cors) override;

    // Gives the name back early (or leaves the queue).
    void Release();
    int32_t WaitingCounter() const;

private:
    void FinishedCoRCallback(const CorpPtr& corp);
    void ReleaseLocked(const CorpPtr& corp);
    bool HigherPriorityWaitsLocked() const;

    static inline std::map<uint64_t, std::map<std::string, std::shared_ptr<Busy>>> msBusyDict;
    static inline std::mutex msLockObj;

    std::string mId;
    bool mIncludeAllCorsFlag;
    PriorityType mPriority;
    std::shared_ptr<Busy> mBusy;
    bool mWaitingFlag = false;
    std::weak_ptr<CoroutineProperties> mCorp;
    uint64_t mCorsUnique = 0;
    bool mBoundFlag = false;
};

} // namespace kwo
