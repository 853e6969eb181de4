// An in-process Bluetooth LE stack with one simulated PIN display, for the
// desktop without a radio, the tests and the tour.
//
// The display advertises "KWO Pin Display" with the data service and
// characteristic of the display's Bluetooth module, confirms each write,
// and reassembles what it is sent the way the unit does: a 4-byte
// big-endian length, then that many bytes in blocks. What it took is kept
// in Display() (and handed to SetOnMessage's callback), so a test or the
// app above can check the message and compute the code the display shows.
//
// Faults are options (Parse() reads them from the command line, e.g.
// "adapter-off" or "confirm=3,slow=0.5"): another name, no display, a stack
// that does not start, writes never (or only partly) confirmed, the link
// dropped after N writes, slow answers, a disconnect or shut-down that is
// never confirmed, further peripherals nearby.
//
// The stack runs on the app's thread and answers at once (BluetoothLE
// delivers the answers in the next frame); delayed answers wait for the
// app's clock, checked once per frame through the poster it is attached to.
#pragma once

#include "platform/ble/IBleBackend.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::platform {

struct SimulatedBleOptions {
    enum class StartResult { READY, NO_SERVICE, NO_ADAPTER, ADAPTER_OFF };

    std::string mDisplayName = "KWO Pin Display";
    bool mDisplayPresent = true;
    StartResult mStart = StartResult::READY;
    // Real seconds before the stack reports that it started (or failed).
    double mInitDelaySeconds = 0.0;
    // Writes the display confirms before it goes silent; -1: all.
    int mConfirmedWriteCount = -1;
    // The display drops the link after taking this many writes; -1: never.
    int mDisconnectAfterWrites = -1;
    // Real seconds before each write is confirmed.
    double mConfirmDelaySeconds = 0.0;
    // The display's UUIDs reported in upper case (as some stacks do).
    bool mUpperCaseUuids = false;
    // The subscription is answered by a notification with data instead of
    // the notification-state callback.
    bool mAnswerSubscribeWithData = false;
    bool mConfirmDisconnect = true;
    bool mConfirmDeInitialize = true;
    // Names of other peripherals advertising nearby ("" for one without a name).
    std::vector<std::string> mOtherPeripherals;

    // A comma-separated list: name=TEXT, no-display, no-service, no-adapter,
    // adapter-off, init-delay=S, no-confirm, confirm=N, disconnect-after=N,
    // slow=S, upper-uuids, data-subscribe, no-disconnect-answer,
    // no-deinit-answer, other=NAME (repeatable). Empty text: the defaults.
    [[nodiscard]] static std::optional<SimulatedBleOptions> Parse(std::string_view text, std::string& error);
};

class SimulatedBleStack final : public IBleBackend {
public:
    // The display's Bluetooth module.
    static constexpr std::string_view mcDisplayAddress = "C8:FD:19:4A:3E:01";
    static constexpr std::string_view mcDataService = "49535343-fe7d-4ae5-8fa9-9fafd205e455";
    static constexpr std::string_view mcDataCharacteristic = "49535343-1e4d-4bd9-ba61-23c647249616";

    // What the display took.
    struct DisplayLog {
        // Every write it accepted, in order, the length prefixes included.
        std::vector<std::vector<uint8_t>> mWrites;
        // Each complete message (the bytes after a prefix, as many as it announced).
        std::vector<std::string> mMessages;
        // UTC ticks of the app's clock when each message was complete.
        std::vector<int64_t> mMessageTicks;
        // Protocol faults it noticed (a block over 20 bytes, a message cut short, ...).
        std::vector<std::string> mProblems;
    };

    explicit SimulatedBleStack(SimulatedBleOptions options = {});
    ~SimulatedBleStack() override;

    SimulatedBleOptions& Options() { return mOptions; }
    const DisplayLog& Display() const { return mDisplay; }
    // The operations called, in order: "Initialize", "Scan", "StopScan",
    // "Connect ADDRESS", "Subscribe", "Write N", "Disconnect", "DeInitialize".
    const std::vector<std::string>& Operations() const { return mOperations; }
    bool IsInitialized() const { return mInitialized; }
    bool IsScanning() const { return mScanning; }
    bool IsConnected() const { return mConnected; }
    // Runs on the app's thread when a message is complete.
    void SetOnMessage(std::function<void(const std::string& message, int64_t utcTicks)> onMessage)
    {
        mOnMessage = std::move(onMessage);
    }

    void Attach(Application::Poster poster) override;
    void Initialize(bool asCentral, bool asPeripheral, BleAction initialized, BleErrorAction error) override;
    void ScanForPeripheralsWithServices(const std::vector<std::string>& serviceUuids, BleScanAction scan,
        BleAdvertisingAction advertising, bool rssiOnly, bool clearPeripheralList, int recordType) override;
    void StopScan() override;
    void ConnectToPeripheral(const std::string& address, BleAddressAction connected, BleServiceAction service,
        BleCharacteristicAction characteristic, BleAddressAction disconnected) override;
    void SubscribeCharacteristicWithDeviceAddress(const std::string& address, const std::string& service,
        const std::string& characteristic, BleNotificationAction notification, BleDataAction data) override;
    void WriteCharacteristic(const std::string& address, const std::string& service,
        const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
        BleWriteAction written) override;
    void DisconnectPeripheral(const std::string& address, BleAddressAction disconnected) override;
    void DeInitialize(BleAction deinitialized) override;

private:
    struct Pending;
    void After(double seconds, std::function<void()> work);
    void Poll();
    std::string Uuid(std::string_view uuid) const;
    void TakeWrite(const std::vector<uint8_t>& bytes);
    void DropLink();

    SimulatedBleOptions mOptions;
    Application::Poster mPoster;
    std::shared_ptr<std::vector<Pending>> mPending;
    bool mPolling = false;
    // Bumped by DeInitialize: delayed answers of the session before are dropped.
    uint64_t mSession = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);

    bool mInitialized = false;
    bool mScanning = false;
    bool mConnected = false;
    bool mLinkDropped = false;
    int mWriteCount = 0;
    BleErrorAction mError;
    std::vector<std::string> mOperations;

    DisplayLog mDisplay;
    int64_t mExpectedLength = -1;
    std::vector<uint8_t> mBuffer;
    std::function<void(const std::string&, int64_t)> mOnMessage;
};

} // namespace kwo::platform
