#include "DisplayMessage.h"

#include "HexKey.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>

namespace kwo::tool {

DisplayMessageAssembler::Outcome DisplayMessageAssembler::Refuse(std::string problem)
{
    mProblem = std::move(problem);
    mCollectingFlag = false;
    mBody.clear();
    mLength = 0;
    return Outcome::REFUSED;
}

DisplayMessageAssembler::Outcome DisplayMessageAssembler::Take(std::span<const uint8_t> write)
{
    mProblem.clear();
    if (!mCollectingFlag) {
        if (write.size() != 4) {
            return Refuse("Länge erwartet (4 Bytes), erhalten " + std::to_string(write.size()) + " Bytes");
        }
        const uint32_t length = (uint32_t(write[0]) << 24) | (uint32_t(write[1]) << 16)
            | (uint32_t(write[2]) << 8) | uint32_t(write[3]);
        if (length == 0 || length > mcMaxLength) {
            return Refuse("Länge " + std::to_string(length) + " außerhalb 1.." + std::to_string(mcMaxLength));
        }
        mCollectingFlag = true;
        mLength = length;
        mShortBlockSeenFlag = false;
        mBody.clear();
        return Outcome::LENGTH;
    }
    if (write.empty() || write.size() > mcBlockSize) {
        return Refuse("Block mit " + std::to_string(write.size()) + " Bytes (erlaubt 1.."
            + std::to_string(mcBlockSize) + ")");
    }
    if (mShortBlockSeenFlag) {
        return Refuse("Block nach einem kürzeren Block: nur der letzte darf kürzer als 20 Bytes sein");
    }
    if (mBody.size() + write.size() > mLength) {
        return Refuse("mehr Bytes als angekündigt (" + std::to_string(mBody.size() + write.size()) + " statt "
            + std::to_string(mLength) + ")");
    }
    mBody.append(reinterpret_cast<const char*>(write.data()), write.size());
    mShortBlockSeenFlag = write.size() < mcBlockSize;
    if (mBody.size() < mLength) {
        return Outcome::BLOCK;
    }
    mCollectingFlag = false;
    return Outcome::COMPLETE;
}

std::string DisplayMessageAssembler::Abandon()
{
    if (!mCollectingFlag) {
        return {};
    }
    const std::string text = "Nachricht unvollständig: " + std::to_string(mBody.size()) + " von "
        + std::to_string(mLength) + " Bytes";
    mCollectingFlag = false;
    mBody.clear();
    mLength = 0;
    return text;
}

namespace {

using Json = nlohmann::ordered_json;

std::string MemberNames(const Json& object)
{
    std::string names;
    for (const auto& item : object.items()) {
        names += (names.empty() ? "" : ", ") + item.key();
    }
    return names.empty() ? "keine" : names;
}

bool HasMembers(const Json& object, std::initializer_list<const char*> expected)
{
    if (object.size() != expected.size()) {
        return false;
    }
    auto it = object.begin();
    for (const char* name : expected) {
        if (it.key() != name) {
            return false;
        }
        ++it;
    }
    return true;
}

bool IsCanonicalUpperUuid(const std::string& text)
{
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

void CheckDateTime(const Json& value, DisplayMessageContent& content, std::vector<std::string>& problems)
{
    static constexpr std::array kNames = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    if (!value.is_object()) {
        problems.emplace_back("CurrentDateTime ist kein Objekt");
        return;
    }
    if (!HasMembers(value, {kNames[0], kNames[1], kNames[2], kNames[3], kNames[4], kNames[5]})) {
        problems.emplace_back("CurrentDateTime: erwartet Year, Month, Day, Hour, Minute, Second, erhalten "
            + MemberNames(value));
        return;
    }
    std::array<int64_t, 6> fields{};
    for (size_t i = 0; i < kNames.size(); ++i) {
        const Json& field = value.at(kNames[i]);
        if (!field.is_number_integer()) {
            problems.emplace_back(std::string("CurrentDateTime.") + kNames[i] + " ist keine ganze Zahl");
            return;
        }
        fields[i] = field.get<int64_t>();
    }
    platform::UtcDateTime dt;
    dt.year = int(fields[0]);
    dt.month = int(fields[1]);
    dt.day = int(fields[2]);
    dt.hour = int(fields[3]);
    dt.minute = int(fields[4]);
    dt.second = int(fields[5]);
    const bool inRange = fields[0] >= 2000 && fields[0] <= 2199 && fields[1] >= 1 && fields[1] <= 12
        && fields[2] >= 1 && fields[2] <= 31 && fields[3] >= 0 && fields[3] <= 23 && fields[4] >= 0
        && fields[4] <= 59 && fields[5] >= 0 && fields[5] <= 59;
    // The day must exist in its month: the calendar's round trip moves
    // 31 April to 1 May.
    const auto back
        = inRange ? platform::ToUtcDateTime(platform::FromUtcDateTime(dt)) : platform::UtcDateTime{};
    if (!inRange || back.day != dt.day || back.month != dt.month) {
        problems.emplace_back("CurrentDateTime ist kein gültiger Zeitpunkt");
        return;
    }
    content.mDateTime = dt;
}

} // namespace

DisplayMessageCheck CheckDisplayMessage(const std::string& body, const std::string& expectedUuid)
{
    DisplayMessageCheck check;
    auto& problems = check.mProblems;
    Json json;
    try {
        json = Json::parse(body);
    } catch (const Json::exception&) {
        problems.emplace_back("kein gültiges JSON");
        return check;
    }
    if (!json.is_object()) {
        problems.emplace_back("kein JSON-Objekt");
        return check;
    }
    if (json.dump() != body) {
        problems.emplace_back(
            "nicht kompakt geschrieben (Leerraum zwischen den Zeichen oder andere Schreibweise)");
    }
    if (!HasMembers(json, {"UUID", "DeviceId", "AesKey", "CurrentDateTime"})) {
        problems.emplace_back(
            "Felder: erwartet UUID, DeviceId, AesKey, CurrentDateTime, erhalten " + MemberNames(json));
        return check;
    }
    DisplayMessageContent content;
    for (const char* name : {"UUID", "DeviceId", "AesKey"}) {
        if (!json.at(name).is_string()) {
            problems.emplace_back(std::string(name) + " ist kein Text");
        }
    }
    if (json.at("UUID").is_string()) {
        content.mUuid = json.at("UUID").get<std::string>();
        if (!IsCanonicalUpperUuid(content.mUuid)) {
            problems.emplace_back(
                "UUID nicht in der Form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX (Großbuchstaben)");
        } else if (!expectedUuid.empty() && content.mUuid != expectedUuid) {
            problems.emplace_back("UUID " + content.mUuid + " statt " + expectedUuid);
        }
    }
    if (json.at("DeviceId").is_string()) {
        content.mDeviceId = json.at("DeviceId").get<std::string>();
        if (content.mDeviceId.empty() || content.mDeviceId.size() > 16) {
            problems.emplace_back(
                "DeviceId muss 1 bis 16 Bytes lang sein, hat " + std::to_string(content.mDeviceId.size()));
        }
    }
    if (json.at("AesKey").is_string()) {
        content.mAesKey = json.at("AesKey").get<std::string>();
        if (!ParseHexKey(content.mAesKey)) {
            problems.emplace_back("AesKey besteht nicht aus Hex-Ziffernpaaren");
        }
    }
    CheckDateTime(json.at("CurrentDateTime"), content, problems);
    if (problems.empty()) {
        check.mContent = std::move(content);
    }
    return check;
}

} // namespace kwo::tool
