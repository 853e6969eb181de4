// As YIWaitForSeconds, but unaffected by the global time scale:
//   co_yield std::make_shared<YIWaitForSecondsRealTime>(1.5f);
#pragma once

#include "tasks/YIWaitForSeconds.h"

namespace kwo {

class YIWaitForSecondsRealTime : public YIWaitForSeconds {
public:
    using YIWaitForSeconds::YIWaitForSeconds;

    bool Update(UpdateType updateType, CoroutineScheduler& cors) override;
};

} // namespace kwo
