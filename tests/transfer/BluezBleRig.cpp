// The protocol suite against the BlueZ backend: a private dbus-daemon, the
// PIN-display simulator serving org.bluez on it with the asked-for faults,
// and the real backend talking D-Bus to it from its own thread.
#include "PinDisplayProtocolTest.h"

#include "platform/base/Clock.h"
#include "platform/ble/BluezBackend.h"
#include "support/PrivateBus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace kwo::test {
namespace {

using platform::BleAction;
using platform::BleErrorAction;

// The backend as the rig hands it out: it starts the stack only after the
// asked-for delay of app time (a stack slow to come up) and keeps track of
// whether the stack is up.
class RigBackend final : public platform::IBleBackend {
public:
    // The delay is cut to whole nanoseconds, so 3.0 seconds becomes 3000000000. Zero or less makes
    // Initialize start the inner backend at once.
    RigBackend(std::shared_ptr<platform::BluezBackend> inner, double initDelaySeconds)
        : mInner(std::move(inner))
        , mInitDelayNs(static_cast<int64_t>(initDelaySeconds * 1e9))
    {
    }
    bool Up() const { return mUpFlag.load(); }

    // Test thread, between frames: a delayed start that is due goes out.
    void Tick(int64_t appNs)
    {
        // The start is taken out under the lock but run after it is released. DeInitialize locks
        // the same non-recursive mutex, so a start whose callbacks led there would otherwise
        // deadlock.
        std::function<void()> due;
        {
            std::lock_guard lock(mMutex);
            if (mPendingStart && appNs >= mStartDueNs) {
                due = std::move(mPendingStart);
                // A moved-from std::function has no guaranteed state. Clearing it keeps the start
                // from going out a second time on the next frame.
                mPendingStart = nullptr;
            }
        }
        if (due) {
            due();
        }
    }

    void Attach(platform::Application::Poster poster) override { mInner->Attach(poster); }
    void Initialize(bool asCentral, bool asPeripheral, BleAction initialized, BleErrorAction error) override
    {
        // The arguments are captured by value because a delayed start runs frames later, when the
        // caller's are gone. Only this is held raw, so the backend has to outlive the callbacks.
        auto start = [this, asCentral, asPeripheral, initialized, error] {
            mInner->Initialize(
                asCentral, asPeripheral,
                [this, initialized] {
                    // Set before the caller is told, so that code in its callback already sees
                    // Up() as true. An error leaves the flag as it was.
                    mUpFlag = true;
                    if (initialized) {
                        initialized();
                    }
                },
                error);
        };
        if (mInitDelayNs <= 0) {
            start();
            return;
        }
        // One start can wait at a time: a second Initialize before the due time replaces both the
        // start and its deadline.
        std::lock_guard lock(mMutex);
        mPendingStart = start;
        // The deadline is in app time, the same clock that Tick is handed. With a delay of 1
        // second asked for at 5 s, the first frame at or after 6 s sends the start out.
        mStartDueNs = platform::Clock::Get().MonotonicNs() + mInitDelayNs;
    }
    void ScanForPeripheralsWithServices(const std::vector<std::string>& serviceUuids,
        platform::BleScanAction scan, platform::BleAdvertisingAction advertising, bool rssiOnly,
        bool clearPeripheralList, int recordType) override
    {
        mInner->ScanForPeripheralsWithServices(
            serviceUuids, scan, advertising, rssiOnly, clearPeripheralList, recordType);
    }
    void StopScan() override { mInner->StopScan(); }
    void ConnectToPeripheral(const std::string& address, platform::BleAddressAction connected,
        platform::BleServiceAction service, platform::BleCharacteristicAction characteristic,
        platform::BleAddressAction disconnected) override
    {
        mInner->ConnectToPeripheral(address, connected, service, characteristic, disconnected);
    }
    void SubscribeCharacteristicWithDeviceAddress(const std::string& address, const std::string& service,
        const std::string& characteristic, platform::BleNotificationAction notification,
        platform::BleDataAction data) override
    {
        mInner->SubscribeCharacteristicWithDeviceAddress(
            address, service, characteristic, notification, data);
    }
    void WriteCharacteristic(const std::string& address, const std::string& service,
        const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
        platform::BleWriteAction written) override
    {
        mInner->WriteCharacteristic(address, service, characteristic, data, length, withResponse, written);
    }
    void DisconnectPeripheral(const std::string& address, platform::BleAddressAction disconnected) override
    {
        mInner->DisconnectPeripheral(address, disconnected);
    }
    void DeInitialize(BleAction deinitialized) override
    {
        {
            // A start still waiting is dropped, or the stack would come up after it had been shut
            // down. The inner scope frees the mutex before the inner backend is called.
            std::lock_guard lock(mMutex);
            mPendingStart = nullptr;
        }
        // The inner backend is called even if its start never went out, since the caller's
        // callback is reached only through it.
        mInner->DeInitialize([this, deinitialized] {
            mUpFlag = false;
            if (deinitialized) {
                deinitialized();
            }
        });
    }

private:
    std::shared_ptr<platform::BluezBackend> mInner;
    int64_t mInitDelayNs;
    std::atomic<bool> mUpFlag = false;
    // Guards mPendingStart and mStartDueNs, which belong together.
    std::mutex mMutex;
    std::function<void()> mPendingStart;
    int64_t mStartDueNs = 0;
};

// Turns the rig options into the simulator's command line. A fault that was not asked for adds no
// argument.
std::vector<std::string> SimOptions(const BleRigOptions& o)
{
    std::vector<std::string> args{"--name", o.mDisplayName};
    if (!o.mDisplayPresent) {
        args.emplace_back("--no-display");
    }
    // Each peripheral gets its own pair of arguments, so an empty name still arrives as an empty
    // argument.
    for (const auto& other : o.mOtherPeripherals) {
        args.insert(args.end(), {"--other", other});
    }
    if (o.mAdapterOff) {
        args.emplace_back("--adapter-off");
    }
    // Zero is a real request, a display that confirms nothing, so only a negative count leaves the
    // option out.
    if (o.mConfirmedWriteCount >= 0) {
        args.insert(args.end(), {"--confirm-count", std::to_string(o.mConfirmedWriteCount)});
    }
    if (o.mConfirmDelaySeconds > 0) {
        // Seconds become whole milliseconds with the rest cut off: 0.1 is passed as 100.
        args.insert(args.end(), {"--confirm-delay", std::to_string(int(o.mConfirmDelaySeconds * 1000))});
    }
    if (o.mUpperCaseUuids) {
        args.emplace_back("--upper-uuids");
    }
    return args;
}

class BluezBleRig final : public BleRig {
public:
    // The simulator is built from mBus, which therefore has to be declared before it. The checks
    // are EXPECT because ASSERT returns from the function, which a constructor does not allow.
    explicit BluezBleRig(const BleRigOptions& o)
        : mSim(mBus, SimOptions(o))
    {
        EXPECT_FALSE(mBus.Address().empty()) << "dbus-daemon did not start";
        EXPECT_TRUE(mSim.Ready()) << mSim.Errors();
        mBackend = std::make_shared<RigBackend>(
            std::make_shared<platform::BluezBackend>(mBus.Address()), o.mInitDelaySeconds);
    }
    std::shared_ptr<platform::IBleBackend> Backend() override { return mBackend; }
    std::vector<std::vector<uint8_t>> Writes() override { return mSim.Writes(); }
    bool EverScanned() override { return Any("Suche an"); }
    bool EverConnected() override { return Any("Verbunden"); }
    bool Connected() override
    {
        // One copy serves both ends of the search; iterators from two separate copies could not be
        // compared.
        const auto lines = mSim.Lines();
        // Searching from the back finds the latest change of state. "Verbunden" followed by
        // "Getrennt" gives false, and so does output with neither.
        const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
            return l == "Verbunden" || l == "Getrennt"
                || l.starts_with("Verbindung von der Anzeige getrennt");
        });
        return last != lines.rend() && *last == "Verbunden";
    }
    bool StackUp() override { return mBackend->Up(); }
    // The suite's frames take no real time, the bus and the simulator do:
    // frames are held back to the pace of the app's clock.
    void BetweenFrames() override
    {
        const int64_t appNs = platform::Clock::Get().MonotonicNs();
        const auto now = std::chrono::steady_clock::now();
        // The first call fixes both origins, so it does not sleep and later frames are measured
        // from it.
        if (!mPaceStarted) {
            mPaceStarted = true;
            mAppStartNs = appNs;
            mRealStart = now;
        }
        // The target is absolute: 1.5 s of app time after the first frame waits until 1.5 s of
        // real time after it. Small delays do not add up, and a frame that is already late goes on
        // at once.
        std::this_thread::sleep_until(mRealStart + std::chrono::nanoseconds(appNs - mAppStartNs));
        mBackend->Tick(appNs);
    }

private:
    // Matches whole lines over all the output so far, so an event stays found after its state has
    // ended.
    bool Any(const std::string& line) const
    {
        const auto lines = mSim.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Members are destroyed in reverse order: the rig lets go of the backend first, then the
    // simulator ends, and the bus they both use goes last.
    PrivateBus mBus;
    DisplaySimProcess mSim;
    std::shared_ptr<RigBackend> mBackend;
    bool mPaceStarted = false;
    int64_t mAppStartNs = 0;
    std::chrono::steady_clock::time_point mRealStart;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BlueZ, PinDisplayProtocolTest,
    ::testing::Values(BleRigFactory{"BlueZ",
        [](const BleRigOptions& o) -> std::unique_ptr<BleRig> { return std::make_unique<BluezBleRig>(o); }}),
    BleRigFactory::Name);

} // namespace kwo::test
