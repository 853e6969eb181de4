/*
 * Runs posted and timed work, together with the bus connection's own events, on one thread.
 * Callers append to a mutex-guarded queue or timer list and write to an eventfd. Each pass of the
 * loop processes bus messages, runs what is due, checks for a stop, then sleeps in poll on the
 * eventfd and the bus descriptor until the nearest deadline. Stopping lets work already queued
 * finish, runs one last piece of work and ends the thread.
 */
#include "platform/ble/DbusLoop.h"

#include "platform/base/Log.h"

#include <sdbus-c++/Error.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kwo::platform {

DbusLoop::DbusLoop(std::unique_ptr<sdbus::IConnection> connection)
    : mConnection(std::move(connection))
    , mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, once every member is initialised, because Run uses them straight away.
    mThread = std::thread([this] { Run(); });
}

DbusLoop::DbusLoop(Connector connector)
    : mConnector(std::move(connector))
    , mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    mThread = std::thread([this] { Run(); });
}

DbusLoop::~DbusLoop()
{
    Stop();
    // Closed after Stop has joined the thread, since the loop polls and reads this descriptor
    // until it ends.
    if (mWakeFd >= 0) {
        close(mWakeFd);
    }
}

std::unique_ptr<sdbus::IConnection> DbusLoop::ConnectSystemBus()
{
    return sdbus::createSystemBusConnection();
}

std::unique_ptr<sdbus::IConnection> DbusLoop::ConnectAddress(const std::string& address)
{
    return sdbus::createSessionBusConnectionWithAddress(address);
}

bool DbusLoop::Post(Work work)
{
    {
        std::lock_guard lock(mMutex);
        if (mStopping) {
            return false;
        }
        mQueue.push_back(std::move(work));
    }
    // The eventfd keeps its count, so a wake that lands just before the loop enters poll still
    // ends that poll at once.
    Wake();
    return true;
}

bool DbusLoop::PostAfter(std::chrono::milliseconds delay, Work work)
{
    {
        std::lock_guard lock(mMutex);
        if (mStopping) {
            return false;
        }
        mTimers.push_back({std::chrono::steady_clock::now() + delay, mNextOrder++, std::move(work)});
    }
    Wake();
    return true;
}

void DbusLoop::Stop(Work last)
{
    {
        std::lock_guard lock(mMutex);
        // The first call decides the last work; a later one, such as the destructor's empty one,
        // must not replace it.
        if (!mStopping) {
            mStopping = true;
            mLast = std::move(last);
        }
    }
    Wake();
    // A thread cannot join itself, and after a first join the thread is no longer joinable, so
    // repeated calls pass through.
    if (mThread.joinable() && !IsLoopThread()) {
        mThread.join();
    }
}

void DbusLoop::Wake()
{
    const uint64_t one = 1;
    // A full counter still wakes the loop; nothing to do about a failure.
    [[maybe_unused]] const auto written = write(mWakeFd, &one, sizeof one);
}

void DbusLoop::RunDue()
{
    // Work is moved out and run without the lock, so it may call Post itself; what it posts waits
    // for the next pass. Queued work goes ahead of timers that are due.
    std::vector<Work> due;
    {
        std::lock_guard lock(mMutex);
        due.swap(mQueue);
        const auto now = std::chrono::steady_clock::now();
        // Timers run in the order they fall due, ties in the order posted.
        std::sort(mTimers.begin(), mTimers.end(), [](const Timer& a, const Timer& b) {
            return a.mDue != b.mDue ? a.mDue < b.mDue : a.mOrder < b.mOrder;
        });
        // After the sort the due timers form a prefix, which is moved out and erased as one block.
        auto end
            = std::find_if(mTimers.begin(), mTimers.end(), [now](const Timer& t) { return t.mDue > now; });
        for (auto it = mTimers.begin(); it != end; ++it) {
            due.push_back(std::move(it->mWork));
        }
        mTimers.erase(mTimers.begin(), end);
    }
    for (auto& work : due) {
        // Caught per item, so one that throws does not keep the rest from running.
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("D-Bus: ") + e.what());
        }
    }
}

int DbusLoop::PollTimeoutMs(int busTimeoutMs)
{
    std::lock_guard lock(mMutex);
    // Work may have arrived since RunDue; a zero timeout makes poll return at once.
    if (!mQueue.empty() || mStopping) {
        return 0;
    }
    int timeout = busTimeoutMs;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& timer : mTimers) {
        // Rounded up, so 0.4 ms left sleeps 1 ms instead of spinning on zero timeouts. Capped at a
        // minute: a timer 90 s away wakes the loop after 60 s, and the remainder is worked out
        // afresh.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timer.mDue - now).count();
        const int clamped = static_cast<int>(std::clamp<int64_t>(ms, 0, 60'000));
        // A negative timeout means no limit, so it must not win the minimum: -1 with a timer in
        // 250 ms gives 250, while 100 with the same timer gives 100.
        timeout = timeout < 0 ? clamped : std::min(timeout, clamped);
    }
    return timeout;
}

// sd-bus opens a connection by waiting for the bus to answer the
// authentication, however long that takes; a bus that accepted the socket
// and hangs would hold the loop (and every answer) for as long. So the
// connection is made on a helper thread that the loop waits for a bounded
// time; a helper that comes back later closes what it got itself.
void DbusLoop::Connect()
{
    struct Attempt {
        std::mutex mMutex;
        std::condition_variable mDone;
        bool mDoneFlag = false;
        bool mAbandonedFlag = false;
        std::unique_ptr<sdbus::IConnection> mConnection;
        std::string mError;
    };
    // Shared because the detached helper can outlive this call and even the loop object; for the
    // same reason it captures no `this`.
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, connector = std::move(mConnector)] {
        std::unique_ptr<sdbus::IConnection> connection;
        std::string error;
        try {
            connection = connector();
        } catch (const sdbus::Error& e) {
            error = e.getMessage();
        }
        std::unique_lock lock(attempt->mMutex);
        // Flag and result change under the same mutex, so a connection is either handed over or
        // closed here, never both.
        if (attempt->mAbandonedFlag) {
            lock.unlock();
            connection.reset();
            return;
        }
        attempt->mConnection = std::move(connection);
        attempt->mError = std::move(error);
        attempt->mDoneFlag = true;
        attempt->mDone.notify_all();
    }).detach();
    mConnector = nullptr;
    std::unique_lock lock(attempt->mMutex);
    // The predicate covers a helper that finished before the wait began, as well as spurious
    // wake-ups.
    if (attempt->mDone.wait_for(lock, kConnectTimeout, [&] { return attempt->mDoneFlag; })) {
        mConnection = std::move(attempt->mConnection);
        mConnectError = std::move(attempt->mError);
    } else {
        attempt->mAbandonedFlag = true;
        mConnectError = "the bus did not answer within " + std::to_string(kConnectTimeout.count()) + " s";
    }
}

void DbusLoop::Run()
{
    if (mConnector) {
        Connect();
    }
    bool busBroken = mConnection == nullptr;
    mBrokenFlag = busBroken;
    for (;;) {
        int busTimeout = -1;
        pollfd fds[2] = {{mWakeFd, POLLIN, 0}, {-1, 0, 0}};
        if (!busBroken) {
            try {
                // Drained before the poll data is taken, as processing can change the events and
                // timeout the bus asks for.
                while (mConnection->processPendingRequest()) { }
                const auto data = mConnection->getEventLoopPollData();
                fds[1] = {data.fd, data.events, 0};
                busTimeout = data.getPollTimeout();
            } catch (const sdbus::Error& e) {
                // The bus went away: pending calls have had their error
                // replies; posted work still runs (and fails on its own).
                Log::Error(std::string("D-Bus-Verbindung verloren: ") + e.getMessage());
                busBroken = true;
                mBrokenFlag = true;
            }
        }
        RunDue();
        bool stopping = false;
        {
            std::lock_guard lock(mMutex);
            // Post refuses work once mStopping is set, so the queue cannot grow again and this
            // condition is reached.
            stopping = mStopping && mQueue.empty();
        }
        if (stopping) {
            Work last;
            {
                std::lock_guard lock(mMutex);
                last = std::move(mLast);
                // Timers not yet due are dropped, not run early.
                mTimers.clear();
            }
            if (last) {
                try {
                    last();
                } catch (const std::exception& e) {
                    Log::Error(std::string("D-Bus: ") + e.what());
                }
            }
            return;
        }
        const int timeout = PollTimeoutMs(busTimeout);
        // Without a usable bus the second slot keeps -1 and just the eventfd is polled.
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        if (poll(fds, count, timeout) < 0 && errno != EINTR) {
            Log::Error("D-Bus: poll fehlgeschlagen");
        }
        // One read resets the counter, so several wakes collapse into one pass; left unread, it
        // would make every later poll return immediately.
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const auto read = ::read(mWakeFd, &value, sizeof value);
        }
    }
}

} // namespace kwo::platform
