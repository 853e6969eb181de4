// The base of a background worker thread with a cooperative quit flag.
//
//   class Crunch : public ABaseThread {
//   protected:
//       void WorkerThread() override { while (!IsQuit()) { ... } }
//   public:
//       ~Crunch() override { Stop(); }   // before the derived part is gone
//   };
//
// Start() runs WorkerThread() on a new thread unless one is still alive;
// Stop() raises the quit flag and waits until the worker has ended. The quit
// flag is the only state shared with the worker (sequentially consistent
// atomics). A derived class must call Stop() in its own destructor: the base
// destructor stops too, but by then the derived members are gone.
#pragma once

#include <atomic>
#include <thread>

namespace kwo {

class ABaseThread {
public:
    enum class ThreadPriority { LOWEST, BELOW_NORMAL, NORMAL, ABOVE_NORMAL, HIGHEST };

    ABaseThread() = default;
    ABaseThread(const ABaseThread&) = delete;
    ABaseThread& operator=(const ABaseThread&) = delete;
    virtual ~ABaseThread();

    void Start() { Start(ThreadPriority::NORMAL); }
    void Start(ThreadPriority priority);
    bool IsAlive() const { return mWorkerThread.joinable() && mAliveFlag.load(); }
    void Stop();
    bool IsQuit() const { return mQuitThreadFlag.load(); }

protected:
    virtual void WorkerThread() = 0;

private:
    void Run(ThreadPriority priority);

    std::thread mWorkerThread;
    std::atomic<bool> mQuitThreadFlag{false};
    std::atomic<bool> mAliveFlag{false};
};

} // namespace kwo
