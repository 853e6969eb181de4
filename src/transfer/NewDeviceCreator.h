// Reads the QR label that a gaming machine carries and makes its device.
//
// The label is a 77-character text with no separators: the identifier
// "kwomz7", the device id (12), the name (24, of which the first 17 are
// kept), the place number (3) and the AES key (the rest, exactly 32).
// Create() makes the Device from the fields (its setters trim the blanks
// that pad a field and encrypt under the current master cipher); Parse()
// gives the fields alone, for callers that only show them.
// Positions count UTF-16 text units, as the label writer does, so a name
// with umlauts or emoji is cut where the writer expects. Only the
// identifier and the lengths are checked; the key is not tested for hex
// digits (a bad key fails later, when a code is computed). Parsing is pure:
// nothing is stored, and every failure is simply no result.
#pragma once

#include "store/Device.h"
#include "transfer/DeviceLabel.h"

#include <memory>

#include <optional>
#include <string_view>

namespace kwo {

class NewDeviceCreator {
public:
    static constexpr std::u16string_view mcQRCodeId = u"kwomz7";
    static constexpr size_t mcDeviceIdLength = 12;
    static constexpr size_t mcDeviceNameFieldLength = 24;
    static constexpr size_t mcDeviceNameKeptLength = 17;
    static constexpr size_t mcPlaceNrLength = 3;
    static constexpr size_t mcAesKeyLength = 32;

    // The label's fields, or none when the text is no device label.
    [[nodiscard]] static std::optional<DeviceLabel> Parse(std::string_view data) noexcept;
    // A new device, in no list yet; null when the text is no device label.
    [[nodiscard]] static std::shared_ptr<Device> Create(std::string_view data) noexcept;
};

} // namespace kwo
