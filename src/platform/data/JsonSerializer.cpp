#include "platform/data/JsonSerializer.h"

#include <exception>

namespace kwo::platform {

nlohmann::ordered_json JsonFields::WriteRecord(ISerializable& record)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    JsonFields fields(object);
    record.Fields(fields);
    return object;
}

bool JsonFields::CheckRecord(const nlohmann::json& in, ISerializable& sample)
{
    if (!in.is_object())
        return false;
    // Check mode only looks up members and never writes through the pointer.
    JsonFields fields(Mode::Check, const_cast<nlohmann::json&>(in));
    sample.Fields(fields);
    return fields.mOk;
}

void JsonFields::ReadRecord(nlohmann::json& in, ISerializable& record)
{
    JsonFields fields(Mode::Read, in);
    record.Fields(fields);
}

std::string JsonSerializer::ToJson(ISerializable& record)
{
    return JsonFields::WriteRecord(record).dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool JsonSerializer::FromJsonOverwrite(std::string_view text, ISerializable& record)
{
    try {
        nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (document.is_discarded() || !JsonFields::CheckRecord(document, record))
            return false;
        JsonFields::ReadRecord(document, record);
        return true;
    } catch (const std::exception&) {
        // Only allocation failures can get here; the record may be half read,
        // but reporting it beats terminating.
        return false;
    }
}

} // namespace kwo::platform
