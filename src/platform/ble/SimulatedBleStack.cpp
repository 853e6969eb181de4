/*
 * Plays a Bluetooth LE stack and the display behind it as one state machine, from Initialize
 * through scan, connect, subscribe and write to DeInitialize, which starts it over. Scan, connect
 * and subscribe call back from inside the call; start-up, write confirmations and link drops go
 * through After(), which runs them at once or queues them for Poll(). Written bytes pass through
 * TakeWrite(), which rebuilds messages with mExpectedLength and mBuffer; a connect, a drop and a
 * disconnect reset both.
 */
#include "platform/ble/SimulatedBleStack.h"

#include "platform/base/Clock.h"
#include "platform/ble/BleErrorTexts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kwo::platform {

struct SimulatedBleStack::Pending {
    int64_t mDueNs;
    uint64_t mSession;
    std::function<void()> mWork;
};

namespace {

// A further characteristic of the display's module that the client must
// pass over, and the generic access service every peripheral has, in the
// 16-bit form stacks report it in.
constexpr std::string_view kOtherDataCharacteristic = "49535343-8841-43f4-a8d4-ecbe34729bb3";
constexpr std::string_view kGenericAccess = "1800";
constexpr std::string_view kDeviceName = "2a00";
constexpr std::string_view kAppearance = "2a01";

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The whole text must be a number of 0 or more: "3" gives 3, while "", "3x" and "-1" give nothing.
// So -1, the value for no limit, cannot come from the text.
std::optional<int> ParseInt(std::string_view text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<double> ParseSeconds(std::string_view text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value >= 0) so that NaN, which from_chars can read, is refused too. The upper
    // limit also refuses infinity and keeps the nanoseconds in After() far inside int64_t.
    if (ec != std::errc() || end != text.data() + text.size() || !(value >= 0) || value > 3600)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SimulatedBleOptions> SimulatedBleOptions::Parse(std::string_view text, std::string& error)
{
    SimulatedBleOptions o;
    // Cuts off one item per round: "confirm=3,slow=0.5" yields confirm with 3, then slow with 0.5.
    // Items apply in order, so "no-confirm,confirm=2" ends with 2, and a name cannot hold a comma.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        const std::string_view value
            = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        const bool hasValue = eq != std::string_view::npos;
        auto bad = [&] {
            error = "simulated Bluetooth: bad option \"" + std::string(item) + "\"";
            return std::nullopt;
        };
        if (key.empty()) {
            continue;
        } else if (key == "name" && hasValue) {
            o.mDisplayName = std::string(value);
        } else if (key == "other" && hasValue) {
            o.mOtherPeripherals.emplace_back(value);
        } else if (key == "no-display" && !hasValue) {
            o.mDisplayPresent = false;
        } else if (key == "no-service" && !hasValue) {
            o.mStart = StartResult::NO_SERVICE;
        } else if (key == "no-adapter" && !hasValue) {
            o.mStart = StartResult::NO_ADAPTER;
        } else if (key == "adapter-off" && !hasValue) {
            o.mStart = StartResult::ADAPTER_OFF;
        } else if (key == "no-confirm" && !hasValue) {
            o.mConfirmedWriteCount = 0;
        } else if (key == "upper-uuids" && !hasValue) {
            o.mUpperCaseUuids = true;
        } else if (key == "data-subscribe" && !hasValue) {
            o.mAnswerSubscribeWithData = true;
        } else if (key == "no-disconnect-answer" && !hasValue) {
            o.mConfirmDisconnect = false;
        } else if (key == "no-deinit-answer" && !hasValue) {
            o.mConfirmDeInitialize = false;
        } else if (key == "confirm" || key == "disconnect-after") {
            const auto n = ParseInt(value);
            if (!n)
                return bad();
            (key == "confirm" ? o.mConfirmedWriteCount : o.mDisconnectAfterWrites) = *n;
        } else if (key == "slow" || key == "init-delay") {
            const auto s = ParseSeconds(value);
            if (!s)
                return bad();
            (key == "slow" ? o.mConfirmDelaySeconds : o.mInitDelaySeconds) = *s;
        } else {
            return bad();
        }
    }
    return o;
}

SimulatedBleStack::SimulatedBleStack(SimulatedBleOptions options)
    : mOptions(std::move(options))
    , mPending(std::make_shared<std::vector<Pending>>())
{
}

// Posted polls hold their own copy of mAlive, so they can still read the flag after the stack is
// gone and then leave it alone.
SimulatedBleStack::~SimulatedBleStack()
{
    *mAlive = false;
}

void SimulatedBleStack::Attach(Application::Poster poster)
{
    mPoster = std::move(poster);
}

void SimulatedBleStack::After(double seconds, std::function<void()> work)
{
    // Without a poster nothing could come back later, so the work runs before After() returns,
    // whatever the delay. Callers must have their state settled before they call.
    if (seconds <= 0.0 || !mPoster) {
        work();
        return;
    }
    const int64_t due = Clock::Get().MonotonicNs() + static_cast<int64_t>(seconds * 1e9);
    mPending->push_back(Pending{due, mSession, std::move(work)});
    // One chain of polls serves the whole queue; while it runs, new work only joins the queue.
    if (!mPolling) {
        mPolling = true;
        mPoster([this, alive = mAlive] {
            if (*alive)
                Poll();
        });
    }
}

void SimulatedBleStack::Poll()
{
    const int64_t now = Clock::Get().MonotonicNs();
    // Due work is moved out before any of it runs, since it may call After() and grow the vector
    // being walked. Queue order is kept, so a write's confirmation runs ahead of the link drop
    // queued behind it.
    std::vector<Pending> due;
    auto& pending = *mPending;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->mSession != mSession) {
            it = pending.erase(it);
        } else if (it->mDueNs <= now) {
            due.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due)
        p.mWork();
    // Checked after the work has run, as that may have queued more. mPolling stays true meanwhile,
    // so After() does not start a second chain.
    if (mPending->empty()) {
        mPolling = false;
        return;
    }
    // Posted from posted work: checked again in the next frame.
    mPoster([this, alive = mAlive] {
        if (*alive)
            Poll();
    });
}

std::string SimulatedBleStack::Uuid(std::string_view uuid) const
{
    return mOptions.mUpperCaseUuids ? Upper(uuid) : std::string(uuid);
}

void SimulatedBleStack::Initialize(bool, bool, BleAction initialized, BleErrorAction error)
{
    mOperations.emplace_back("Initialize");
    // Kept beyond start-up: DropLink() reports a lost link through this callback.
    mError = error;
    After(mOptions.mInitDelaySeconds, [this, initialized, error] {
        using S = SimulatedBleOptions::StartResult;
        std::string_view failure;
        switch (mOptions.mStart) {
        case S::READY:
            break;
        case S::NO_SERVICE:
            failure = BleErrorTexts::mcNoService;
            break;
        case S::NO_ADAPTER:
            failure = BleErrorTexts::mcNoAdapter;
            break;
        case S::ADAPTER_OFF:
            failure = BleErrorTexts::mcAdapterOff;
            break;
        }
        if (!failure.empty()) {
            if (error)
                error(std::string(failure));
            return;
        }
        // Set before the callback, which may start a scan straight away; a scan reports nothing
        // until this is true.
        mInitialized = true;
        if (initialized)
            initialized();
    });
}

void SimulatedBleStack::ScanForPeripheralsWithServices(
    const std::vector<std::string>&, BleScanAction scan, BleAdvertisingAction advertising, bool, bool, int)
{
    mOperations.emplace_back("Scan");
    if (!mInitialized)
        return;
    mScanning = true;
    auto report = [&](const std::string& address, const std::string& name) {
        if (scan)
            scan(address, name);
        if (advertising)
            advertising(address, name, -60, std::vector<uint8_t>{'K', 'W', 'O'});
    };
    for (size_t i = 0; i < mOptions.mOtherPeripherals.size(); ++i) {
        char address[18];
        // The index gives the last address byte, so index 10 ends in 0A. The mask holds it to two
        // digits, which fits the 17 characters and the terminator.
        std::snprintf(address, sizeof address, "5E:1A:00:00:00:%02X", static_cast<unsigned>(i & 0xFF));
        report(address, mOptions.mOtherPeripherals[i]);
    }
    if (mOptions.mDisplayPresent)
        report(std::string(mcDisplayAddress), mOptions.mDisplayName);
}

void SimulatedBleStack::StopScan()
{
    mOperations.emplace_back("StopScan");
    mScanning = false;
}

void SimulatedBleStack::ConnectToPeripheral(const std::string& address, BleAddressAction connected,
    BleServiceAction service, BleCharacteristicAction characteristic, BleAddressAction disconnected)
{
    mOperations.emplace_back("Connect " + address);
    (void)disconnected;
    // An address that is not there is tried for ever, as a real stack does.
    if (!mInitialized || !mOptions.mDisplayPresent || address != mcDisplayAddress)
        return;
    // All link state is fresh before the first callback, which may already subscribe or write.
    // mWriteCount restarts too, so the confirm and disconnect limits count per connection.
    mConnected = true;
    mLinkDropped = false;
    mWriteCount = 0;
    mExpectedLength = -1;
    mBuffer.clear();
    if (connected)
        connected(address);
    const std::string dataService = Uuid(mcDataService);
    if (service) {
        service(address, std::string(kGenericAccess));
        service(address, dataService);
    }
    if (characteristic) {
        characteristic(address, std::string(kGenericAccess), std::string(kDeviceName));
        characteristic(address, std::string(kGenericAccess), std::string(kAppearance));
        characteristic(address, dataService, Uuid(kOtherDataCharacteristic));
        characteristic(address, dataService, Uuid(mcDataCharacteristic));
    }
}

void SimulatedBleStack::SubscribeCharacteristicWithDeviceAddress(const std::string& address,
    const std::string&, const std::string& characteristic, BleNotificationAction notification,
    BleDataAction data)
{
    mOperations.emplace_back("Subscribe");
    if (!mConnected || mLinkDropped || address != mcDisplayAddress)
        return;
    if (mOptions.mAnswerSubscribeWithData) {
        if (data)
            data(address, characteristic, std::vector<uint8_t>{0x01});
    } else if (notification) {
        notification(address, characteristic);
    }
}

void SimulatedBleStack::WriteCharacteristic(const std::string& address, const std::string&,
    const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool,
    BleWriteAction written)
{
    // A negative length becomes 0 before the cast, which would otherwise make it huge. With 20
    // bytes of data and a length of 4, the first 4 are taken.
    const size_t n = std::min(data.size(), static_cast<size_t>(std::max(length, 0)));
    // Logged before the link check, so Operations() also shows writes that Display() never
    // received.
    mOperations.emplace_back("Write " + std::to_string(n));
    if (!mConnected || mLinkDropped || address != mcDisplayAddress)
        return;
    TakeWrite(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n)));
    ++mWriteCount;
    // With confirm=3, writes 1 to 3 are confirmed and the fourth is not. Both answers are settled
    // here, before a callback can write again and move mWriteCount.
    const bool confirm = mOptions.mConfirmedWriteCount < 0 || mWriteCount <= mOptions.mConfirmedWriteCount;
    const bool drop = mOptions.mDisconnectAfterWrites >= 0 && mWriteCount >= mOptions.mDisconnectAfterWrites;
    if (confirm && written) {
        After(mOptions.mConfirmDelaySeconds, [written, characteristic] { written(characteristic); });
    }
    // Queued after the confirmation, so the last write is still confirmed before the link goes.
    if (drop) {
        After(mOptions.mConfirmDelaySeconds, [this] { DropLink(); });
    }
}

void SimulatedBleStack::DropLink()
{
    // Several writes may each have queued a drop; only the first one is reported.
    if (!mConnected || mLinkDropped)
        return;
    // mConnected stays true until DisconnectPeripheral() or DeInitialize(), while this flag
    // already stops subscriptions and writes.
    mLinkDropped = true;
    if (mExpectedLength >= 0)
        mDisplay.mProblems.push_back("link dropped after " + std::to_string(mBuffer.size()) + " of "
            + std::to_string(mExpectedLength) + " bytes");
    mExpectedLength = -1;
    mBuffer.clear();
    if (mError)
        mError(std::string(BleErrorTexts::mcConnectionLost));
}

void SimulatedBleStack::TakeWrite(const std::vector<uint8_t>& bytes)
{
    mDisplay.mWrites.push_back(bytes);
    // Below 0, the next write must be a 4-byte length. Otherwise the bytes are payload, even when
    // there are just 4 of them.
    if (mExpectedLength < 0) {
        if (bytes.size() != 4) {
            mDisplay.mProblems.push_back(
                "a write of " + std::to_string(bytes.size()) + " bytes without a length");
            return;
        }
        // 00 00 01 2C gives 300. Each byte is widened first, since a top byte of 80 or more
        // shifted as int could come out negative and read as no length.
        mExpectedLength = (int64_t{bytes[0]} << 24) | (int64_t{bytes[1]} << 16) | (int64_t{bytes[2]} << 8)
            | int64_t{bytes[3]};
        mBuffer.clear();
        if (mExpectedLength == 0) {
            mDisplay.mProblems.emplace_back("a length of 0");
            mExpectedLength = -1;
        }
        return;
    }
    if (bytes.size() > 20)
        mDisplay.mProblems.push_back("a block of " + std::to_string(bytes.size()) + " bytes");
    mBuffer.insert(mBuffer.end(), bytes.begin(), bytes.end());
    if (static_cast<int64_t>(mBuffer.size()) < mExpectedLength)
        return;
    // Surplus bytes are noted and dropped, not read as the next length: 45 bytes against 40
    // announced keep the first 40.
    if (static_cast<int64_t>(mBuffer.size()) > mExpectedLength)
        mDisplay.mProblems.push_back(std::to_string(mBuffer.size()) + " bytes where "
            + std::to_string(mExpectedLength) + " were announced");
    std::string message(mBuffer.begin(), mBuffer.begin() + static_cast<std::ptrdiff_t>(mExpectedLength));
    const int64_t ticks = Clock::Get().UtcNowTicks();
    mDisplay.mMessages.push_back(message);
    mDisplay.mMessageTicks.push_back(ticks);
    // Reset before the callback, so a write made from inside it starts a new message.
    mExpectedLength = -1;
    mBuffer.clear();
    if (mOnMessage)
        mOnMessage(message, ticks);
}

void SimulatedBleStack::DisconnectPeripheral(const std::string& address, BleAddressAction disconnected)
{
    mOperations.emplace_back("Disconnect");
    // After a dropped link mExpectedLength is already -1, so the same message is not noted twice.
    if (mConnected && mExpectedLength >= 0)
        mDisplay.mProblems.push_back("disconnected after " + std::to_string(mBuffer.size()) + " of "
            + std::to_string(mExpectedLength) + " bytes");
    mConnected = false;
    mLinkDropped = false;
    mExpectedLength = -1;
    mBuffer.clear();
    if (mOptions.mConfirmDisconnect && disconnected)
        disconnected(address);
}

void SimulatedBleStack::DeInitialize(BleAction deinitialized)
{
    mOperations.emplace_back("DeInitialize");
    ++mSession;
    // mPolling is left alone: a poll already posted finds the queue empty and ends the chain, or
    // carries on with work queued since.
    mPending->clear();
    mInitialized = false;
    mScanning = false;
    mConnected = false;
    mLinkDropped = false;
    mExpectedLength = -1;
    mBuffer.clear();
    // The callback belongs to the session that ends here. mDisplay and mOperations are kept, so
    // they can still be read after the shut-down.
    mError = nullptr;
    if (mOptions.mConfirmDeInitialize && deinitialized)
        deinitialized();
}

} // namespace kwo::platform
