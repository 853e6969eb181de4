#include "platform/data/JsonSerializer.h"

#include <algorithm>
#include <exception>

namespace kwo::platform {

nlohmann::ordered_json JsonFields::WriteRecord(ISerializable& record)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    JsonFields fields(object);
    record.Fields(fields);
    return object;
}

bool JsonFields::WriteRecordText(ISerializable& record, std::string& text)
{
    text.push_back('{');
    JsonFields fields(text);
    record.Fields(fields);
    text.push_back('}');
    return fields.mOk;
}

void JsonFields::WriteTextString(std::string_view value, std::string& text)
{
    // Printable ASCII other than the quote and the backslash is printed as
    // it stands; everything else (escapes, UTF-8, bytes to replace) is left
    // to nlohmann's printer.
    const bool plain = std::all_of(
        value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (!plain) {
        WriteTextScalar(nlohmann::ordered_json(std::string(value)), text);
        return;
    }
    text.push_back('"');
    text.append(value);
    text.push_back('"');
}

void JsonFields::WriteTextScalar(const nlohmann::ordered_json& value, std::string& text)
{
    nlohmann::detail::serializer<nlohmann::ordered_json> printer(
        nlohmann::detail::output_adapter<char>(text), ' ', nlohmann::ordered_json::error_handler_t::replace);
    printer.dump(value, false, false, 0);
}

bool JsonFields::CheckRecord(const nlohmann::ordered_json& in, ISerializable& sample)
{
    if (!in.is_object())
        return false;
    // Check mode only looks up members and never writes through the pointer.
    JsonFields fields(Mode::Check, const_cast<nlohmann::ordered_json&>(in));
    sample.Fields(fields);
    return fields.mOk;
}

void JsonFields::ReadRecord(nlohmann::ordered_json& in, ISerializable& record)
{
    JsonFields fields(Mode::Read, in);
    record.Fields(fields);
}

std::string JsonSerializer::ToJson(ISerializable& record)
{
    return ToJson(record, 0);
}

std::string JsonSerializer::ToJson(ISerializable& record, size_t sizeHint)
{
    std::string text;
    text.reserve(sizeHint);
    if (JsonFields::WriteRecordText(record, text))
        return text;
    return JsonFields::WriteRecord(record).dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonSerializer::AppendJson(ISerializable& record, std::string& text)
{
    const size_t start = text.size();
    if (JsonFields::WriteRecordText(record, text))
        return;
    text.resize(start);
    text.append(JsonFields::WriteRecord(record).dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool JsonSerializer::FromJsonOverwrite(std::string_view text, ISerializable& record)
{
    try {
        // An object parsed as a small vector of members costs one allocation
        // instead of one tree node per member; lookups by name find the
        // same member either way (a repeated name keeps its last value).
        nlohmann::ordered_json document
            = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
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
