// Splits delimited text (the semicolon-separated language tables) into
// records of fields.
//
//   auto records = CsvParser::Parse(text, u';', u'"');
//
// A hand-written state machine whose acceptance rules the language tables
// are written to: leading white space of a field is dropped (the Unicode
// White_Space set, a lone carriage return included), trailing white space
// is kept; lines that are empty or blank give no record; a quoted field may
// hold delimiters, line ends and doubled qualifiers, and text after its
// closing qualifier joins the same field; an unclosed quote runs to the end.
// Parsing never fails, and every record holds at least one field.
//
// The rules work on 16-bit units. With an ASCII delimiter and qualifier the
// UTF-8 text is read in place, which gives the same fields for valid UTF-8
// (no character outside ASCII is a line end, delimiter or qualifier then,
// and white space is recognised whole); otherwise it goes through 16 bits.
#pragma once

#include "i18n/StringReader.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

using CsvRecord = std::vector<std::string>;

// The records of a parse in one block: every field's text lies in one
// buffer, so a table of thousands of rows costs no allocation per field.
class CsvTable {
public:
    size_t RecordCount() const { return mRecordEnds.size(); }
    size_t FieldCount(size_t record) const { return mRecordEnds[record] - FirstField(record); }
    std::string_view Field(size_t record, size_t field) const
    {
        const size_t f = FirstField(record) + field;
        return {mData.get() + mFieldBegins[f], mFieldEnds[f] - mFieldBegins[f]};
    }
    std::vector<CsvRecord> ToRecords() const;

private:
    friend class CsvParser;
    size_t FirstField(size_t record) const { return record == 0 ? 0 : mRecordEnds[record - 1]; }
    std::unique_ptr<char[]> mData;
    // Per field, where its text lies in mData; per record, where its
    // fields end in mFieldEnds.
    std::vector<size_t> mFieldBegins;
    std::vector<size_t> mFieldEnds;
    std::vector<size_t> mRecordEnds;
};

class CsvParser {
public:
    // The same records as Parse, in one block.
    [[nodiscard]] static CsvTable ParseTable(
        std::string_view text, char16_t delimiter = u';', char16_t qualifier = u'"');
    [[nodiscard]] static std::vector<CsvRecord> Parse(
        std::string_view text, char16_t delimiter = u';', char16_t qualifier = u'"');
    // A missing text gives no records.
    [[nodiscard]] static std::vector<CsvRecord> ParseOptional(
        const std::optional<std::string>& text, char16_t delimiter = u';', char16_t qualifier = u'"');

    // The records of a reader one at a time, in 16-bit units:
    //   CsvParser::Records records(reader, u';', u'"');
    //   std::vector<std::u16string> record;
    //   while (records.Next(record)) ...
    class Records {
    public:
        Records(StringReader& reader, char16_t delimiter, char16_t qualifier);
        // The next record, or false at the end of the text.
        bool Next(std::vector<std::u16string>& record);

    private:
        StringReader& mReader;
        char16_t mDelimiter;
        char16_t mQualifier;
        bool mInQuotes = false;
        std::u16string mBuffer;
    };
    // The 16-bit form of Parse, whatever the delimiter (the fuzz target
    // checks the in-place reading against it).
    [[nodiscard]] static std::vector<CsvRecord> ParseUtf16(
        std::string_view text, char16_t delimiter, char16_t qualifier);

private:
    static CsvTable ParseUtf8(std::string_view text, char delimiter, char qualifier);
};

} // namespace kwo
