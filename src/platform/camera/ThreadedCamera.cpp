#include "platform/camera/ThreadedCamera.h"

namespace kwo::platform {

ThreadedCamera::~ThreadedCamera()
{
    // A subclass that forgot to stop would leave a worker calling a pure
    // virtual; stopping here is the last line of defence only.
    if (mWorker.joinable()) {
        mWorker.request_stop();
        mWorker.join();
    }
}

bool ThreadedCamera::Start()
{
    if (!OpenSource()) {
        return false;
    }
    mDeliveringFlag = true;
    mWorker = std::jthread([this](std::stop_token stop) {
        Capture(stop);
        mDeliveringFlag = false;
    });
    return true;
}

void ThreadedCamera::Halt()
{
    if (mWorker.joinable()) {
        // The stop request wakes a worker sleeping in SleepUntil at once.
        mWorker.request_stop();
        mWorker.join();
    }
    mWorker = {};
    CloseSource();
}

bool ThreadedCamera::SleepUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mSleepMutex);
    mSleepWake.wait_until(lock, stop, deadline, [] { return false; });
    return !stop.stop_requested();
}

} // namespace kwo::platform
