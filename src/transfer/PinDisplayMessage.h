// A message as a PIN display reads it: the JSON text that followed the
// length prefix, checked the way the display's firmware takes it, and the
// code the display shows from it. The simulated display, the simulator
// program and the tests read what the client wrote through this, so a
// difference between the phone's code and the display's shows at once.
#pragma once

#include "platform/base/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

class PinDisplayMessage {
public:
    PinDisplayMessage() = default;
    PinDisplayMessage(const PinDisplayMessage& other) = default;
    PinDisplayMessage& operator=(const PinDisplayMessage& other) = default;
    ~PinDisplayMessage();

    // The message, or none with the first thing wrong in `error`: not one
    // compact JSON object; members other than UUID, DeviceId, AesKey,
    // CurrentDateTime (Year, Month, Day, Hour, Minute, Second) in that
    // order; a member of the wrong type; an identifier other than
    // expectedUUID; an empty device id; a key that is not hexadecimal; a
    // date or time out of range.
    [[nodiscard]] static std::optional<PinDisplayMessage> Parse(
        std::string_view json, std::string_view expectedUUID, std::string& error);

    const std::string& UUID() const { return mUUID; }
    const std::string& DeviceId() const { return mDeviceId; }
    // The date and time the phone sent, as UTC ticks.
    int64_t SentTicks() const { return mSentTicks; }
    // The display's code for the UTC minute of utcTicks; "" when none can
    // be computed (as the phone's code screen would show none).
    std::string CodeAt(int64_t utcTicks) const;

private:
    std::string mUUID;
    std::string mDeviceId;
    std::string mAesKey;
    int64_t mSentTicks = 0;
};

} // namespace kwo
