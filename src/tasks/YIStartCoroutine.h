// Starts a child task of the yielding task and, with waitFlag, waits until
// it has ended; its ReturnValue is then read through Corp().
//
//   auto sub = std::make_shared<YIStartCoroutine>(CoroutineBody([] { return ScanCoR(); }), true);
//   co_yield sub;
//
// The parent link exists before the child's first step, so stopping the
// parent stops the child and pausing the parent holds it.
#pragma once

#include "tasks/YIStartStandAloneCoroutine.h"

namespace kwo {

class YIStartCoroutine : public YIStartStandAloneCoroutine {
public:
    using YIStartStandAloneCoroutine::YIStartStandAloneCoroutine;

    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
};

} // namespace kwo
