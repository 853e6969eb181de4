// A camera whose source runs on a thread of its own: webcams and files.
//
// Play() opens the source on the caller's thread (so a missing device is
// known at once), then runs Capture() on a worker until Stop() or until
// the source ends (a camera pulled out). Capture() hands every picture to
// Deliver(); the main thread sees only the newest one. Stop() waits for
// the worker, so nothing is delivered after it returns.
#pragma once

#include "platform/camera/VideoCamera.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kwo::platform {

class ThreadedCamera : public VideoCamera {
public:
    ~ThreadedCamera() override;
    // True while the worker runs; false after the source ended by itself.
    bool IsDelivering() const { return mDeliveringFlag.load(); }

protected:
    using VideoCamera::VideoCamera;
    // Opens the source; false (after logging why) when it cannot.
    virtual bool OpenSource() = 0;
    // Worker thread: delivers pictures until stop is requested or the
    // source is gone.
    virtual void Capture(std::stop_token stop) = 0;
    // Releases the source after the worker has ended.
    virtual void CloseSource() = 0;

    // Worker thread: publishes `frame` and leaves a buffer to fill next.
    void Deliver(RgbaImage& frame) { Slot().Publish(frame); }
    // Worker thread: sleeps until `deadline` or until stop is requested;
    // false when stop was requested.
    bool SleepUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline);

    // Every subclass calls Stop() in its own destructor, while the
    // Capture() it overrides still exists.
    bool Start() final;
    void Halt() final;

private:
    std::mutex mSleepMutex;
    std::condition_variable_any mSleepWake;
    std::atomic<bool> mDeliveringFlag{false};
    std::jthread mWorker;
};

} // namespace kwo::platform
