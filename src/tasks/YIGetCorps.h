// Tells a task body its own handle and scheduler:
//   auto self = std::make_shared<YIGetCorps>();
//   co_yield self;            // goes on at once
//   self->Corp()->SetReturnValue(...);
// Both are held weakly, so keeping this object in the body's frame makes no
// ownership cycle with the task.
#pragma once

#include "tasks/IYieldInstruction.h"

#include <memory>

namespace kwo {

class YIGetCorps : public IYieldInstruction {
public:
    bool Start(UpdateType updateType, CoroutineScheduler& cors) override;
    bool Update(UpdateType, CoroutineScheduler&) override { return false; }

    CorsPtr Cors() const { return mCors.lock(); }
    CorpPtr Corp() const { return mCorp.lock(); }

private:
    std::weak_ptr<CoroutineScheduler> mCors;
    std::weak_ptr<CoroutineProperties> mCorp;
};

} // namespace kwo
