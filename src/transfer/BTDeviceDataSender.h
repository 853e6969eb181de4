// Writes one device's id, key and the current time to a PIN display over
// Bluetooth LE.
//
// The owner (the PIN-display page, the service tool) makes one sender per
// send on a scheduler of its own, calls Send(device), polls IsSending(),
// may run CancelCoR() as a task, and then reads IsSendingSuccessful() and
// ErrorMsg(). The send is one task on the owner's scheduler: start the
// stack, scan for the display by its advertised name, connect, subscribe
// to the data characteristic, write the 4-byte big-endian length and then
// the JSON text in 20-byte blocks (each waiting for its confirmation),
// disconnect and shut the stack down again, whatever happened before.
// Everything runs on the app's thread; the plug-in's callbacks only set the
// flags of the running send, which the task reads at its next step.
#pragma once

#include "platform/data/ISerializable.h"
#include "tasks/CoroutineScheduler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class Device;

class BTDeviceDataSender : public std::enable_shared_from_this<BTDeviceDataSender> {
public:
    // The record written to the display. Its members are named and ordered
    // as the display's firmware reads them.
    class DeviceProperties : public platform::ISerializable {
    public:
        class DateTime : public platform::ISerializable {
        public:
            DateTime() = default;
            DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
            void Fields(platform::JsonFields& f) override;

            int32_t Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
        };

        DeviceProperties() = default;
        // curDateTime in UTC ticks; UUID is the installation's identifier
        // (PinDisplaySettings).
        DeviceProperties(std::string_view deviceId, std::string_view aesKey, int64_t curDateTime);
        DeviceProperties(const DeviceProperties& other);
        DeviceProperties& operator=(const DeviceProperties& other);
        ~DeviceProperties() override;
        void Fields(platform::JsonFields& f) override;
        // The compact JSON text, or "" when it cannot be written.
        std::string ToJson();

        std::string UUID;
        std::string DeviceId;
        std::string AesKey;
        DateTime CurrentDateTime;
    };

    static constexpr std::string_view mcDeviceName = "KWO Pin Display";
    static constexpr std::string_view mcServiceUUID = "49535343-fe7d-4ae5-8fa9-9fafd205e455";
    static constexpr std::string_view mcCharacteristicUUID = "49535343-1e4d-4bd9-ba61-23c647249616";
    static constexpr size_t mcBlockSize = 20;
    // Real seconds: the pause after connecting, and the most each of
    // disconnect and shut-down is waited for.
    static constexpr float mcConnectPauseSeconds = 0.5f;
    static constexpr double mcCleanUpTimeoutSeconds = 3.0;

    // Made through std::make_shared: the send task holds the sender weakly.
    explicit BTDeviceDataSender(CorsPtr cors);

    // Always true. Takes the time now and the device's id and key, and
    // starts the send task; does not look whether one runs already.
    bool Send(const Device& device);
    // The same for properties made by the caller.
    bool Send(const DeviceProperties& deviceProperties);
    // Any text as the message, for the protocol tests and the bench (block
    // boundaries at lengths no real record has).
    bool SendText(std::string_view message);
    // A task body: asks the send to stop and waits until it has ended.
    CorRunner CancelCoR();
    bool IsSending() const;
    bool IsSendingSuccessful() const;
    const std::string& ErrorMsg() const { return mErrorMsg; }
    const std::string& DeviceAddress() const { return mDeviceAddress; }
    // UTC ticks when the display confirmed the last block of the last
    // successful send; none otherwise.
    std::optional<int64_t> ConfirmedTicks() const { return mConfirmedTicks; }

    // A 16-bit UUID widened with the Bluetooth base UUID; trimmed either way.
    static std::string FullUUID(std::string_view uuid);
    // Equal as upper-case full forms.
    static bool IsEqual(std::string_view uuid1, std::string_view uuid2);

private:
    struct SendState;
    // What a send writes: the record, or a text given as it is.
    struct Outgoing {
        std::optional<DeviceProperties> mProperties;
        std::string mText;
        Outgoing() = default;
        Outgoing(const Outgoing& other) = default;
        ~Outgoing();
        std::string Message() const;
    };
    CorRunner SendCoR(const Outgoing& outgoing);

    std::string mDeviceName{mcDeviceName};
    std::string mServiceUUID{mcServiceUUID};
    std::string mCharacteristicUUID{mcCharacteristicUUID};
    std::string mDeviceAddress;
    std::string mErrorMsg;
    bool mCancelFlag = false;
    CorsPtr mCors;
    CorpPtr mSendCoRProp;
    std::optional<int64_t> mConfirmedTicks;
};

} // namespace kwo
