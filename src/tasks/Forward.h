// Forward declarations of the task subsystem, so headers can name the
// scheduler, tasks and instructions without including them.
#pragma once

#include <memory>

namespace kwo {

class CoroutineBody;
class CoroutineProperties;
class CoroutineScheduler;
class CoroutineSchedulerPrivateKey;
class CorRunner;
class FinishedCoRCallback;
class IYieldInstruction;
class YIStartCoroutine;

using CorpPtr = std::shared_ptr<CoroutineProperties>;
using CorsPtr = std::shared_ptr<CoroutineScheduler>;

} // namespace kwo
