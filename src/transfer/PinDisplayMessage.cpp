/*
 * Turns the JSON text into a checked message and computes codes from it. Parse goes from the outer
 * shape inwards: the exact text, member names and types, the date ranges, then the identifier,
 * device id and key. The first failed check ends it with a reason. CodeAt decodes the stored
 * hexadecimal key anew for each call, so decoded bytes exist only while they are needed.
 */
#include "transfer/PinDisplayMessage.h"

#include "platform/base/Secret.h"
#include "store/Crypt.h"
#include "store/PinDisplaySettings.h"
#include "util/Hex.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <vector>

namespace kwo {

namespace {

using Json = nlohmann::ordered_json;

// Compares names by position, which works because ordered_json keeps members in the order of the
// text. Equal sizes are checked first, so the iterator cannot run past the end.
bool HasMembers(const Json& object, std::initializer_list<std::string_view> names)
{
    if (object.size() != names.size())
        return false;
    auto it = object.begin();
    for (std::string_view name : names) {
        if (it.key() != name)
            return false;
        ++it;
    }
    return true;
}

// A key of at least one byte.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    return hex::ToBytes(text);
}

} // namespace

PinDisplayMessage::~PinDisplayMessage()
{
    // Each copy holds its own key text and wipes it here.
    platform::Wipe(mAesKey);
}

std::optional<PinDisplayMessage> PinDisplayMessage::Parse(
    std::string_view json, std::string_view expectedUUID, std::string& error)
{
    // With exceptions off, malformed text gives a discarded value, tested below.
    const Json document = Json::parse(json, nullptr, false);
    auto fail = [&](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    if (document.is_discarded() || !document.is_object())
        return fail("not a JSON object");
    // Writing the document out again must give the same bytes, so extra blanks or a repeated
    // member are refused.
    if (document.dump() != json)
        return fail("not compact JSON");
    if (!HasMembers(document, {"UUID", "DeviceId", "AesKey", "CurrentDateTime"}))
        return fail("members other than UUID, DeviceId, AesKey, CurrentDateTime in this order");
    for (const char* name : {"UUID", "DeviceId", "AesKey"})
        if (!document[name].is_string())
            return fail(std::string(name) + " is not a text");
    const Json& when = document["CurrentDateTime"];
    if (!when.is_object() || !HasMembers(when, {"Year", "Month", "Day", "Hour", "Minute", "Second"}))
        return fail(
            "CurrentDateTime has members other than Year, Month, Day, Hour, Minute, Second in this order");
    std::array<int, 6> v{};
    const std::array<std::pair<int, int>, 6> ranges{{{1, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}}};
    size_t i = 0;
    for (const auto& item : when) {
        if (!item.is_number_integer())
            return fail("CurrentDateTime holds a value that is not a whole number");
        // An unsigned value too big for int64_t turns negative and so falls below every minimum.
        const int64_t n = item.get<int64_t>();
        if (n < ranges[i].first || n > ranges[i].second)
            return fail("CurrentDateTime is not a valid date and time");
        v[i++] = static_cast<int>(n);
    }
    PinDisplayMessage m;
    m.mUUID = document["UUID"].get<std::string>();
    m.mDeviceId = document["DeviceId"].get<std::string>();
    m.mAesKey = document["AesKey"].get<std::string>();
    if (m.mUUID != expectedUUID)
        return fail("identifier " + m.mUUID + " where " + std::string(expectedUUID) + " is expected");
    if (m.mDeviceId.empty())
        return fail("the device id is empty");
    // Decoded only as a test; the message keeps the text.
    if (auto key = HexBytes(m.mAesKey))
        platform::SecureWipe(key->data(), key->size());
    else
        return fail("the key is not hexadecimal");
    platform::UtcDateTime dt;
    dt.year = v[0], dt.month = v[1], dt.day = v[2], dt.hour = v[3], dt.minute = v[4], dt.second = v[5];
    m.mSentTicks = platform::FromUtcDateTime(dt);
    // The ranges let 31 April through; it would roll over to 1 May, and day 1 differs from 31.
    if (platform::ToUtcDateTime(m.mSentTicks).day != dt.day)
        return fail("CurrentDateTime is not a valid date and time");
    return m;
}

std::string PinDisplayMessage::CodeAt(int64_t utcTicks) const
{
    // A default-made message has an empty key and ends here.
    auto key = HexBytes(mAesKey);
    if (!key)
        return "";
    std::string code = Crypt::GetCode(mDeviceId, *key, utcTicks);
    platform::SecureWipe(key->data(), key->size());
    return code;
}

} // namespace kwo
