#include "transfer/NewDeviceCreator.h"

#include <unicode/unistr.h>

#include <string>

namespace kwo {

namespace {

// A cut may split a surrogate pair; the lone half becomes U+FFFD on the way
// back to UTF-8, as the phone's UTF-8 encoder does when the field is stored.
std::string ToUtf8(const icu::UnicodeString& text, int32_t start, int32_t length)
{
    std::string out;
    icu::UnicodeString(text, start, length).toUTF8String(out);
    return out;
}

} // namespace

std::optional<DeviceLabel> NewDeviceCreator::Parse(std::string_view data) noexcept
{
    try {
        // Invalid UTF-8 turns into U+FFFD, one unit per bad sequence, which
        // is what the QR decoder's text would have held.
        const icu::UnicodeString text
            = icu::UnicodeString::fromUTF8(icu::StringPiece(data.data(), static_cast<int32_t>(data.size())));

        const auto idLength = static_cast<int32_t>(mcQRCodeId.size());
        const int32_t deviceIdStart = idLength;
        const int32_t nameStart = deviceIdStart + static_cast<int32_t>(mcDeviceIdLength);
        const int32_t placeStart = nameStart + static_cast<int32_t>(mcDeviceNameFieldLength);
        const int32_t keyStart = placeStart + static_cast<int32_t>(mcPlaceNrLength);

        if (text.length() < keyStart) {
            return std::nullopt;
        }
        const icu::UnicodeString id(text, 0, idLength);
        if (id != icu::UnicodeString(false, mcQRCodeId.data(), idLength)) {
            return std::nullopt;
        }
        if (text.length() - keyStart != static_cast<int32_t>(mcAesKeyLength)) {
            return std::nullopt;
        }

        DeviceLabel label;
        label.mDeviceId = ToUtf8(text, deviceIdStart, static_cast<int32_t>(mcDeviceIdLength));
        label.mDeviceName = ToUtf8(text, nameStart, static_cast<int32_t>(mcDeviceNameKeptLength));
        label.mPlaceNr = ToUtf8(text, placeStart, static_cast<int32_t>(mcPlaceNrLength));
        label.mAesKey = ToUtf8(text, keyStart, static_cast<int32_t>(mcAesKeyLength));
        return label;
    } catch (...) {
        return std::nullopt;
    }
}

std::shared_ptr<Device> NewDeviceCreator::Create(std::string_view data) noexcept
{
    try {
        const auto label = Parse(data);
        if (!label) {
            return nullptr;
        }
        return std::make_shared<Device>(
            label->mDeviceName, label->mPlaceNr, label->mDeviceId, label->mAesKey);
    } catch (...) {
        return nullptr;
    }
}

} // namespace kwo
