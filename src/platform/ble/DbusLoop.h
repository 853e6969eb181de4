// One D-Bus connection served by a thread of its own.
//
// sd-bus is not thread-safe, so every use of the connection, its proxies
// and its objects happens on the loop's thread: other threads hand work
// over with Post (and timed work with PostAfter), which wakes the loop.
// Nothing posted ever blocks the caller, so the app's frames never wait on
// the bus. Stop() (also run by the destructor) runs the stop work given to
// it on the loop thread, so proxies and objects are released there, and
// then joins the thread; posts after that are dropped.
#pragma once

#include <sdbus-c++/IConnection.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kwo::platform {

class DbusLoop {
public:
    using Work = std::function<void()>;
    using Connector = std::function<std::unique_ptr<sdbus::IConnection>()>;

    // Takes over a connection made on the caller's thread (before the loop
    // runs, the caller may still use it, say to request a name).
    explicit DbusLoop(std::unique_ptr<sdbus::IConnection> connection);
    // Connects off the caller's thread, so even a slow bus never holds it
    // up; when that fails or the bus does not answer within 5 s,
    // HasConnection() is false (with the reason in ConnectError()) and
    // posted work still runs.
    explicit DbusLoop(Connector connector);
    ~DbusLoop();
    DbusLoop(const DbusLoop&) = delete;
    DbusLoop& operator=(const DbusLoop&) = delete;

    // The system bus (DBUS_SYSTEM_BUS_ADDRESS when set, else the standard
    // socket) or the bus at `address`. Throws sdbus::Error when there is
    // none.
    [[nodiscard]] static std::unique_ptr<sdbus::IConnection> ConnectSystemBus();
    [[nodiscard]] static std::unique_ptr<sdbus::IConnection> ConnectAddress(const std::string& address);

    // Loop thread only.
    bool HasConnection() const { return mConnection != nullptr; }
    const std::string& ConnectError() const { return mConnectError; }
    sdbus::IConnection& Connection() { return *mConnection; }

    // Any thread. False once the loop has stopped (the work is dropped).
    bool Post(Work work);
    bool PostAfter(std::chrono::milliseconds delay, Work work);
    // True once the bus connection failed (the daemon went away).
    bool IsBroken() const { return mBrokenFlag.load(); }
    // True on the loop's own thread.
    bool IsLoopThread() const { return std::this_thread::get_id() == mThread.get_id(); }

    // Any thread but the loop's: runs `last` on the loop thread (after the
    // work already posted), ends the loop and joins it. Idempotent.
    void Stop(Work last = {});

private:
    struct Timer {
        std::chrono::steady_clock::time_point mDue;
        uint64_t mOrder;
        Work mWork;
    };
    static constexpr std::chrono::seconds kConnectTimeout{5};
    void Connect();
    void Run();
    void Wake();
    void RunDue();
    int PollTimeoutMs(int busTimeoutMs);

    Connector mConnector;
    std::unique_ptr<sdbus::IConnection> mConnection;
    std::string mConnectError;
    int mWakeFd = -1;
    std::mutex mMutex;
    std::vector<Work> mQueue;
    std::vector<Timer> mTimers;
    uint64_t mNextOrder = 0;
    bool mStopping = false;
    std::atomic<bool> mBrokenFlag = false;
    Work mLast;
    std::thread mThread;
};

} // namespace kwo::platform
