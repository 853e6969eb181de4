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

namespace {

// Whether nlohmann's printer (no ASCII escaping) would copy the text as it
// stands: well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) without control characters, quotes or backslashes. Names with
// umlauts are the usual case and would otherwise each build a tree node and
// a printer.
bool PrintsAsItStands(std::string_view value)
{
    const auto* at = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = at + value.size();
    const auto continuation = [&](unsigned char low, unsigned char high) {
        if (at == end || *at < low || *at > high)
            return false;
        ++at;
        return true;
    };
    while (at != end) {
        const unsigned char lead = *at++;
        if (lead < 0x80) {
            if (lead < 0x20 || lead == '"' || lead == '\\')
                return false;
            continue;
        }
        bool ok = false;
        if (lead >= 0xC2 && lead <= 0xDF)
            ok = continuation(0x80, 0xBF);
        else if (lead == 0xE0)
            ok = continuation(0xA0, 0xBF) && continuation(0x80, 0xBF);
        else if (lead == 0xED)
            ok = continuation(0x80, 0x9F) && continuation(0x80, 0xBF);
        else if (lead >= 0xE1 && lead <= 0xEF)
            ok = continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
        else if (lead == 0xF0)
            ok = continuation(0x90, 0xBF) && continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
        else if (lead >= 0xF1 && lead <= 0xF3)
            ok = continuation(0x80, 0xBF) && continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
        else if (lead == 0xF4)
            ok = continuation(0x80, 0x8F) && continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void JsonFields::WriteTextString(std::string_view value, std::string& text)
{
    // Escapes and bytes to replace are left to nlohmann's printer.
    if (!PrintsAsItStands(value)) {
        WriteTextScalar(nlohmann::ordered_json(std::string(value)), text);
        return;
    }
    text.push_back('"');
    text.append(value);
    text.push_back('"');
}

bool JsonFields::BeginTextMember(std::string_view name)
{
    const auto seen = mNames.begin() + static_cast<std::ptrdiff_t>(std::min(mNameCount, mcInlineNames));
    if (std::find(mNames.begin(), seen, name) != seen
        || std::find(mMoreNames.begin(), mMoreNames.end(), name) != mMoreNames.end()) {
        mOk = false;
        return false;
    }
    if (mNameCount < mcInlineNames)
        mNames[mNameCount] = name;
    else
        mMoreNames.push_back(name);
    if (mNameCount++ > 0)
        mText->push_back(',');
    WriteTextString(name, *mText);
    mText->push_back(':');
    return true;
}

void JsonFields::WriteView(std::string_view name, std::string_view value)
{
    if (mMode == Mode::Write) {
        (*mOut)[std::string(name)] = std::string(value);
        return;
    }
    if (mMode != Mode::Text || !mOk)
        return;
    if (BeginTextMember(name))
        WriteTextString(value, *mText);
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
