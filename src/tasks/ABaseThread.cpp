#include "tasks/ABaseThread.h"

#include "platform/base/Log.h"
#include "tasks/ExceptionText.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kwo {

namespace {
// Linux gives each thread its own nice value. Lowering a priority always
// works; raising it needs privileges and is skipped quietly where the OS
// refuses, as thread priorities are a hint here, not a guarantee.
void ApplyPriority(ABaseThread::ThreadPriority priority)
{
    int nice = 0;
    switch (priority) {
    case ABaseThread::ThreadPriority::LOWEST:
        nice = 10;
        break;
    case ABaseThread::ThreadPriority::BELOW_NORMAL:
        nice = 5;
        break;
    case ABaseThread::ThreadPriority::NORMAL:
        return;
    case ABaseThread::ThreadPriority::ABOVE_NORMAL:
        nice = -5;
        break;
    case ABaseThread::ThreadPriority::HIGHEST:
        nice = -10;
        break;
    }
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}
} // namespace

ABaseThread::~ABaseThread()
{
    Stop();
    // Destroyed from inside its own worker: that thread cannot be joined.
    if (mWorkerThread.joinable())
        mWorkerThread.detach();
}

void ABaseThread::Start(ThreadPriority priority)
{
    if (IsAlive())
        return;
    // A worker that ended on its own is still joinable; collect it first.
    if (mWorkerThread.joinable() && mWorkerThread.get_id() != std::this_thread::get_id())
        mWorkerThread.join();
    mQuitThreadFlag.store(false);
    mAliveFlag.store(true);
    mWorkerThread = std::thread([this, priority] { Run(priority); });
}

void ABaseThread::Run(ThreadPriority priority)
{
    ApplyPriority(priority);
    try {
        WorkerThread();
    } catch (...) {
        // An escaping exception would end the whole process.
        platform::Log::Error("worker thread: " + ExceptionText(std::current_exception()));
    }
    mAliveFlag.store(false);
}

void ABaseThread::Stop()
{
    mQuitThreadFlag.store(true);
    if (!mWorkerThread.joinable())
        return;
    // The worker stopping itself cannot wait for its own end.
    if (mWorkerThread.get_id() == std::this_thread::get_id())
        return;
    mWorkerThread.join();
}

} // namespace kwo
