/*
 * Finds a display over Bluetooth LE, connects, subscribes and writes one message as a four-byte
 * length followed by blocks, each sent after the one before is confirmed. Send and SendText pack
 * the payload into an Outgoing and start SendCoR, which runs these stages in order and polls flags
 * that the Bluetooth callbacks set in a shared SendState. CancelCoR raises a flag that SendCoR
 * checks in its waits up to the last write. The outcome is read once the task has ended, from its
 * return value, mErrorMsg and mConfirmedTicks.
 */
#include "transfer/BTDeviceDataSender.h"

#include "platform/base/Clock.h"
#include "platform/base/Secret.h"
#include "platform/base/Time.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/data/JsonSerializer.h"
#include "store/Device.h"
#include "store/PinDisplaySettings.h"
#include "tasks/YIBreak.h"
#include "tasks/YIWaitForSecondsRealTime.h"
#include "util/DebugScript.h"

#include <algorithm>
#include <cctype>

namespace kwo {

using platform::BluetoothLE;

BTDeviceDataSender::DeviceProperties::DateTime::DateTime(
    int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    : Year(year)
    , Month(month)
    , Day(day)
    , Hour(hour)
    , Minute(minute)
    , Second(second)
{
}

// The strings are the key names in the transmitted JSON, so changing one changes what the receiver
// gets.
void BTDeviceDataSender::DeviceProperties::DateTime::Fields(platform::JsonFields& f)
{
    f("Year", Year);
    f("Month", Month);
    f("Day", Day);
    f("Hour", Hour);
    f("Minute", Minute);
    f("Second", Second);
}

BTDeviceDataSender::DeviceProperties::DeviceProperties(
    std::string_view deviceId, std::string_view aesKey, int64_t curDateTime)
    : UUID(PinDisplaySettings::UUID())
    , DeviceId(deviceId)
    , AesKey(aesKey)
{
    // The tick count is split into UTC calendar fields, so the message carries no local time.
    const platform::UtcDateTime t = platform::ToUtcDateTime(curDateTime);
    CurrentDateTime = DateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

BTDeviceDataSender::DeviceProperties::DeviceProperties(const DeviceProperties& other)
    : UUID(other.UUID)
    , DeviceId(other.DeviceId)
    , AesKey(other.AesKey)
    , CurrentDateTime(other.CurrentDateTime)
{
}

BTDeviceDataSender::DeviceProperties& BTDeviceDataSender::DeviceProperties::operator=(
    const DeviceProperties& other)
{
    // Without this test, assigning an object to itself would wipe the key and then copy the wiped
    // value.
    if (this != &other) {
        // Wiped before the assignment, because a string that reallocates or gets a shorter value
        // can leave the old key's bytes in memory.
        platform::Wipe(AesKey);
        UUID = other.UUID;
        DeviceId = other.DeviceId;
        AesKey = other.AesKey;
        CurrentDateTime = other.CurrentDateTime;
    }
    return *this;
}

BTDeviceDataSender::DeviceProperties::~DeviceProperties()
{
    platform::Wipe(AesKey);
}

void BTDeviceDataSender::DeviceProperties::Fields(platform::JsonFields& f)
{
    f("UUID", UUID);
    f("DeviceId", DeviceId);
    f("AesKey", AesKey);
    f("CurrentDateTime", CurrentDateTime);
}

// A serialization failure becomes an empty string, which SendCoR treats as nothing to write, so
// the task ends with false instead of throwing.
std::string BTDeviceDataSender::DeviceProperties::ToJson()
{
    try {
        return platform::JsonSerializer::ToJson(*this);
    } catch (...) {
        return "";
    }
}

// What one send task and the plug-in's callbacks share. A callback belongs
// to the step that issued its operation and is ignored in any other, so a
// late answer (a second advertisement of the display, a characteristic
// after the one looked for) cannot end a later step's wait.
struct BTDeviceDataSender::SendState {
    // The order of the values matters: ShutDownIfUp uses a less-than test to tell whether the
    // disconnect was already issued.
    enum class Step { INIT, SCAN, CONNECT, SUBSCRIBE, WRITE, DISCONNECT, DEINIT };

    Step mStep = Step::INIT;
    // Raised before each operation is issued and lowered by that operation's callback; SendCoR
    // polls it.
    bool mWaitFlag = true;
    bool mErrorFlag = false;
    bool mConnectedFlag = false;
    bool mWriteConfirmedFlag = false;
    // Number of the latest write. The length prefix gets 1 and the first block 2, so a repeated
    // confirmation of write 1 cannot end the wait for write 2.
    uint64_t mWriteSeq = 0;
    int64_t mConfirmedTicks = 0;
    std::vector<uint8_t> mMessage;
    size_t mBlockSize = mcBlockSize;
    size_t mPos = 0;
    double mDeadline = 0.0;
    // Between Initialize and DeInitialize; the address once connecting.
    bool mStackUpFlag = false;
    // Kept here so that ShutDownIfUp can disconnect without reaching the sender object.
    std::string mAddress;

    // For a task ended from outside (its scheduler disposed, the task
    // stopped) before its own clean-up ran: the stack is shut down anyway.
    void ShutDownIfUp()
    {
        if (!mStackUpFlag)
            return;
        mStackUpFlag = false;
        if (mConnectedFlag && mStep < Step::DISCONNECT)
            BluetoothLE::DisconnectPeripheral(mAddress, {});
        BluetoothLE::DeInitialize({});
    }

    // Runs when the task's frame and the last callback holding the state have let go; the plain
    // message, which can include the AES key, is overwritten then.
    ~SendState()
    {
        if (!mMessage.empty())
            platform::SecureWipe(mMessage.data(), mMessage.size());
    }
};

namespace {

std::string_view Trim(std::string_view text)
{
    // The cast is needed because std::isspace is undefined for negative char values.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

BTDeviceDataSender::BTDeviceDataSender(CorsPtr cors)
    : mCors(std::move(cors))
{
}

// Expands a four-character short form into the 128-bit Bluetooth base form: " ab12 " is trimmed to
// "ab12" and gives "0000ab12-0000-1000-8000-00805f9b34fb". Text of another length is returned
// trimmed, and letter case is kept.
std::string BTDeviceDataSender::FullUUID(std::string_view uuid)
{
    uuid = Trim(uuid);
    if (uuid.size() == 4)
        return "0000" + std::string(uuid) + "-0000-1000-8000-00805f9b34fb";
    return std::string(uuid);
}

// Compares the expanded forms without regard to case, so "ab12" equals
// "0000AB12-0000-1000-8000-00805F9B34FB". Strings of different length compare unequal, since
// std::equal gets both end iterators.
bool BTDeviceDataSender::IsEqual(std::string_view uuid1, std::string_view uuid2)
{
    const std::string a = FullUUID(uuid1);
    const std::string b = FullUUID(uuid2);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

bool BTDeviceDataSender::Send(const Device& device)
{
    const int64_t now = platform::Clock::Get().UtcNowTicks();
    std::string aesKey = device.AesKey();
    const DeviceProperties properties(device.DeviceId(), aesKey, now);
    platform::Wipe(aesKey);
    return Send(properties);
}

// True does not report the outcome: poll IsSending, then ask IsSendingSuccessful. The task and its
// callbacks refer to this object weakly, so a shared_ptr must own it.
bool BTDeviceDataSender::Send(const DeviceProperties& deviceProperties)
{
    Outgoing outgoing;
    outgoing.mProperties = deviceProperties;
    mSendCoRProp = mCors->StartCoroutine(
        CoroutineBody::Bind(weak_from_this(), &BTDeviceDataSender::SendCoR, outgoing));
    return true;
}

bool BTDeviceDataSender::SendText(std::string_view message)
{
    Outgoing outgoing;
    // mProperties stays empty, which makes Message return this text unchanged.
    outgoing.mText = std::string(message);
    mSendCoRProp = mCors->StartCoroutine(
        CoroutineBody::Bind(weak_from_this(), &BTDeviceDataSender::SendCoR, outgoing));
    return true;
}

BTDeviceDataSender::Outgoing::~Outgoing()
{
    platform::Wipe(mText);
}

std::string BTDeviceDataSender::Outgoing::Message() const
{
    if (!mProperties)
        return mText;
    // ToJson is not const, so it runs on a copy, whose destructor wipes its own key.
    DeviceProperties properties = *mProperties;
    return properties.ToJson();
}

// The send is not cut off: it notices the flag in its next wait, then still disconnects and shuts
// the stack down, and this task waits for all of that.
CorRunner BTDeviceDataSender::CancelCoR()
{
    mCancelFlag = true;
    while (mSendCoRProp && mSendCoRProp->IsActive())
        co_yield nullptr;
}

bool BTDeviceDataSender::IsSending() const
{
    return mSendCoRProp && mSendCoRProp->IsActive();
}

bool BTDeviceDataSender::IsSendingSuccessful() const
{
    if (!mSendCoRProp || mSendCoRProp->IsActive())
        return false;
    // The pointer form of any_cast gives null instead of throwing when the task left no bool, for
    // example because it was stopped from outside.
    const bool* result = std::any_cast<bool>(&mSendCoRProp->ReturnValue());
    return result && *result;
}

// Each stage raises the wait flag, issues one operation and yields until its callback answers or
// stopped() is true. The do-while(false) block lets any stage break out to the shared clean-up
// below it, so a cancelled or failed send passes through there too.
CorRunner BTDeviceDataSender::SendCoR(const Outgoing& outgoing)
{
    using Step = SendState::Step;
    auto st = std::make_shared<SendState>();
    const std::weak_ptr<BTDeviceDataSender> weak = weak_from_this();
    mErrorMsg.clear();
    mConfirmedTicks.reset();
    // Lives in the task's frame, so it acts as soon as the frame is destroyed, even while
    // callbacks still hold the state. After a normal clean-up mStackUpFlag is down and it does
    // nothing.
    struct Guard {
        std::shared_ptr<SendState> mState;
        ~Guard() { mState->ShutDownIfUp(); }
    } guard{st};
    auto stopped = [&] { return st->mErrorFlag || mCancelFlag; };
    // Captures the state by value because callbacks can outlive this frame; stopped() captures by
    // reference and must stay inside the task body.
    auto endWait = [st](Step step) {
        if (st->mStep == step)
            st->mWaitFlag = false;
    };

    st->mStackUpFlag = true;
    BluetoothLE::Initialize(
        true, false, [endWait] { endWait(Step::INIT); },
        [st, weak](const std::string& error) {
            // Not tied to a step: an error reported later also makes stopped() true and ends
            // whichever stage is waiting. The flag is set even if the sender is gone.
            st->mErrorFlag = true;
            if (auto self = weak.lock())
                self->mErrorMsg = error;
        });
    // A cancel is not looked at here: the stack is shut down only once it is up.
    while (st->mWaitFlag && !st->mErrorFlag)
        co_yield nullptr;

    do {
        if (st->mErrorFlag)
            break;

        st->mStep = Step::SCAN;
        st->mWaitFlag = true;
        // Both scan handlers lead here. The first device whose name contains mDeviceName wins; the
        // wait flag is then down, so further matches cannot replace the address.
        auto onPeripheral = [st, weak](const std::string& address, const std::string& name) {
            auto self = weak.lock();
            if (!self || st->mStep != Step::SCAN || !st->mWaitFlag)
                return;
            if (name.find(self->mDeviceName) == std::string::npos)
                return;
            BluetoothLE::StopScan();
            self->mDeviceAddress = address;
            st->mWaitFlag = false;
        };
        BluetoothLE::ScanForPeripheralsWithServices(
            {},
            [onPeripheral](const std::string& address, const std::string& name) {
                DebugScript::Log("BluetoothScan0: " + address + "   " + name);
                onPeripheral(address, name);
            },
            [onPeripheral](const std::string& address, const std::string& name, int,
                const std::vector<uint8_t>&) { onPeripheral(address, name); },
            false, true, 255);
        while (st->mWaitFlag && !stopped())
            co_yield nullptr;
        if (stopped())
            break;

        st->mStep = Step::CONNECT;
        st->mWaitFlag = true;
        st->mAddress = mDeviceAddress;
        BluetoothLE::ConnectToPeripheral(mDeviceAddress, {}, {},
            [st, weak](const std::string&, const std::string& service, const std::string& characteristic) {
                auto self = weak.lock();
                if (!self)
                    return;
                // Set at the first characteristic reported, before the wanted one is found, so
                // that a stop in between still leads to a disconnect.
                st->mConnectedFlag = true;
                DebugScript::Log("Characteristic: " + FullUUID(service) + "  " + FullUUID(self->mServiceUUID)
                    + "  " + FullUUID(characteristic));
                if (st->mStep == Step::CONNECT && IsEqual(service, self->mServiceUUID)
                    && IsEqual(characteristic, self->mCharacteristicUUID))
                    st->mWaitFlag = false;
            });
        while (st->mWaitFlag && !stopped())
            co_yield nullptr;
        // Still raised here means the loop was left by an error or a cancel. It is read before the
        // pause because a late callback could lower the flag during it.
        const bool connectStopped = st->mWaitFlag;
        co_yield std::make_shared<YIWaitForSecondsRealTime>(mcConnectPauseSeconds);
        if (connectStopped)
            break;

        st->mStep = Step::SUBSCRIBE;
        st->mWaitFlag = true;
        // Serves both as the subscription answer and as the notification handler, so whichever
        // arrives first ends the wait.
        auto subscribed = [endWait](const std::string& address, const std::string& characteristic) {
            DebugScript::Log("Subscribed: " + address + "  " + characteristic);
            endWait(Step::SUBSCRIBE);
        };
        BluetoothLE::SubscribeCharacteristicWithDeviceAddress(mDeviceAddress, mServiceUUID,
            mCharacteristicUUID, subscribed,
            [subscribed](const std::string& address, const std::string& characteristic,
                const std::vector<uint8_t>&) { subscribed(address, characteristic); });
        while (st->mWaitFlag && !stopped())
            co_yield nullptr;
        if (stopped())
            break;

        {
            // The text moves into the state, whose destructor wipes it; this intermediate copy is
            // wiped at once.
            std::string json = outgoing.Message();
            st->mMessage.assign(json.begin(), json.end());
            platform::Wipe(json);
        }
        // Nothing to write: a length of 0 would leave the display waiting
        // for a message that never comes.
        if (st->mMessage.empty())
            break;
        const size_t size = st->mMessage.size();
        const std::string service = FullUUID(mServiceUUID);

        st->mStep = Step::WRITE;
        st->mWaitFlag = true;
        // The length goes out most significant byte first: 300 bytes give 0, 0, 1, 44.
        const std::vector<uint8_t> prefix{static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
            static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
        DebugScript::Log("InitWrite: " + std::to_string(prefix.size()) + "   " + std::to_string(size));
        const uint64_t prefixSeq = ++st->mWriteSeq;
        BluetoothLE::WriteCharacteristic(mDeviceAddress, service, mCharacteristicUUID, prefix,
            static_cast<int>(prefix.size()), true, [st, prefixSeq, size](const std::string& characteristic) {
                if (st->mStep != Step::WRITE || st->mWriteSeq != prefixSeq)
                    return;
                DebugScript::Log("Write: " + characteristic + "    " + std::to_string(size));
                st->mWaitFlag = false;
            });
        while (st->mWaitFlag && !stopped())
            co_yield nullptr;
        if (stopped())
            break;

        for (st->mPos = 0; st->mPos < size; st->mPos += st->mBlockSize) {
            // The last block may be shorter: 45 bytes in blocks of 20 would go out as 20, 20 and
            // 5.
            const size_t n = std::min(st->mBlockSize, size - st->mPos);
            // Lowered for each block, so after the loop it tells about the last block issued. Both
            // flags are set before the write, so an answer arriving during the call is not lost.
            st->mWriteConfirmedFlag = false;
            st->mWaitFlag = true;
            const auto first = st->mMessage.begin() + static_cast<std::ptrdiff_t>(st->mPos);
            std::vector<uint8_t> block(first, first + static_cast<std::ptrdiff_t>(n));
            const uint64_t seq = ++st->mWriteSeq;
            BluetoothLE::WriteCharacteristic(mDeviceAddress, service, mCharacteristicUUID, block,
                static_cast<int>(n), true, [st, seq, n](const std::string& characteristic) {
                    if (st->mStep != Step::WRITE || st->mWriteSeq != seq)
                        return;
                    DebugScript::Log("Write: " + characteristic + "    " + std::to_string(n));
                    st->mWriteConfirmedFlag = true;
                    // Taken when the answer arrives, so the clean-up below does not add to the
                    // reported time.
                    st->mConfirmedTicks = platform::Clock::Get().UtcNowTicks();
                    st->mWaitFlag = false;
                });
            platform::SecureWipe(block.data(), block.size());
            while (st->mWaitFlag && !stopped())
                co_yield nullptr;
            if (stopped()) {
                // Only the last block's confirmation makes the send a success.
                if (st->mPos + n < size)
                    st->mWriteConfirmedFlag = false;
                break;
            }
        }
    } while (false);

    if (st->mConnectedFlag) {
        st->mStep = Step::DISCONNECT;
        st->mWaitFlag = true;
        // The clean-up waits ignore errors and cancels and are limited by time instead, so a
        // missing answer cannot hold the task forever.
        st->mDeadline = platform::Time::RealtimeSinceStartup() + mcCleanUpTimeoutSeconds;
        BluetoothLE::DisconnectPeripheral(
            mDeviceAddress, [endWait](const std::string&) { endWait(Step::DISCONNECT); });
        while (st->mWaitFlag && platform::Time::RealtimeSinceStartup() < st->mDeadline)
            co_yield nullptr;
    }
    st->mStep = Step::DEINIT;
    st->mWaitFlag = true;
    st->mDeadline = platform::Time::RealtimeSinceStartup() + mcCleanUpTimeoutSeconds;
    BluetoothLE::DeInitialize([endWait] { endWait(Step::DEINIT); });
    // Lowered once the shutdown is issued, so the guard does not issue it again if the task is
    // ended during the wait below.
    st->mStackUpFlag = false;
    while (st->mWaitFlag && platform::Time::RealtimeSinceStartup() < st->mDeadline)
        co_yield nullptr;

    // Cleared at the very end so that this cancel does not stop the next send.
    mCancelFlag = false;
    if (st->mWriteConfirmedFlag)
        mConfirmedTicks = st->mConfirmedTicks;
    // The bool becomes the task's return value, which IsSendingSuccessful reads. A cancel after
    // the last block was confirmed still counts as success.
    co_yield YIBreak(st->mWriteConfirmedFlag);
}

} // namespace kwo
