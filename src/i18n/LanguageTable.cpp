/*
 * Parses one table file whole, peels off an optional version row, lets the header row pick the
 * language's column, then copies that column into the shared map. Entries already in the map win,
 * so the order in which files are merged decides which text stays.
 */
#include "i18n/LanguageTable.h"

#include "i18n/CsvParser.h"
#include "util/DebugScript.h"
#include "util/Utf16.h"

#include <charconv>

namespace kwo {

namespace {

std::string_view Trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end) {
        size_t at = begin;
        if (!IsWhiteSpace(DecodeUtf8(text, at)))
            break;
        begin = at;
    }
    // Trailing: step back over whole sequences.
    while (end > begin) {
        // UTF-8 continuation bytes look like 10xxxxxx, so start walks back to the lead byte: from
        // end - 1 to end - 3 for a three-byte character.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
            --start;
        size_t at = start;
        if (!IsWhiteSpace(DecodeUtf8(text, at)) || at != end)
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace

std::optional<int32_t> VersionOfField(std::string_view field)
{
    static constexpr std::string_view kPrefix = "version_";
    if (field.size() <= 7 || !EqualsIgnoreAsciiCase(field.substr(0, kPrefix.size()), kPrefix))
        return std::nullopt;
    std::string_view number = Trimmed(field.substr(kPrefix.size()));
    // from_chars takes a minus but no plus sign, so "version_ +3" gives 3 only with the plus
    // removed.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return 0;
    return value;
}

bool MergeLanguageTable(std::string_view text, LanguageId language, TextTable& table, int32_t& version)
{
    const CsvTable records = CsvParser::ParseTable(text, u';', u'"');
    if (records.RecordCount() == 0)
        return false;
    size_t header = 0;
    if (const std::optional<int32_t> v = VersionOfField(records.Field(0, 0))) {
        // Stored before the header is checked, so the caller's version can change even when the
        // merge returns false.
        version = *v;
        header = 1;
    }
    if (header >= records.RecordCount() || !EqualsIgnoreAsciiCase(records.Field(header, 0), "textid"))
        return false;
    const std::string_view name = EnumName(language);
    // Column 0 holds the ids, which leaves 0 free to mean "not found".
    size_t column = 0;
    for (size_t i = 1; i < records.FieldCount(header) && column == 0; ++i)
        if (EqualsIgnoreAsciiCase(records.Field(header, i), name))
            column = i;
    if (column == 0)
        return false;
    // Starts on the header row, so the table also gains an entry for the header's own key; a
    // second file brings "textid" again, which is why that key is not logged.
    for (size_t r = header; r < records.RecordCount(); ++r) {
        if (records.FieldCount(r) <= column)
            continue;
        const std::string_view key = records.Field(r, 0);
        const auto [it, added] = table.try_emplace(std::string(key), records.Field(r, column));
        if (!added && key != "textid")
            DebugScript::Log("Key " + std::string(key) + " was already added to translations");
    }
    return true;
}

} // namespace kwo
