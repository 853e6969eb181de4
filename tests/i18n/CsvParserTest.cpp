/*
 * Runs lists of small texts through both parser entry points, Parse and ParseUtf16, and expects
 * the same records from each. Further tests pull records one at a time from a StringReader and
 * check how that reader behaves at its end. The inputs pin down the corner cases: blanks, line
 * ends, qualifiers, empty fields and characters of several bytes.
 */
#include "i18n/CsvParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwo {
namespace {

using Records = std::vector<CsvRecord>;

// One text with the records it must give; what names the case in a failure message.
struct Case {
    const char* what;
    std::string text;
    Records expected;
};

// The rules the language tables are written to, with ';' and '"'.
const std::vector<Case>& Cases()
{
    // With doubled qualifiers the outer quotes open and close the field and each inner pair gives
    // one quote, so """hi""" becomes "hi". A lone delimiter makes a record of two empty fields,
    // while a line with only blanks makes none.
    static const std::vector<Case> cases = {
        {"two records", "a;b\nc", {{"a", "b"}, {"c"}}},
        {"trailing delimiter gives an empty last field", "a;", {{"a", ""}}},
        {"a lone delimiter gives two empty fields", ";", {{"", ""}}},
        {"empty middle field", "a;;b", {{"a", "", "b"}}},
        {"leading blanks dropped", "   x", {{"x"}}},
        {"trailing blanks kept", "x   ", {{"x   "}}},
        {"leading tab and no-break space dropped", "\t\xc2\xa0x;\xe2\x80\x83y", {{"x", "y"}}},
        {"inner blanks kept", "a b ; c d", {{"a b ", "c d"}}},
        {"quoted delimiter", "\"x;y\"", {{"x;y"}}},
        {"doubled qualifiers", "\"\"\"hi\"\"\"", {{"\"hi\""}}},
        {"empty quoted field", "\"\";x", {{"", "x"}}},
        {"text after the closing qualifier joins the field", "\"ab\"cd;e", {{"abcd", "e"}}},
        {"blank after the closing qualifier is kept", "\"ab\" ;e", {{"ab ", "e"}}},
        {"qualifier inside a field is ordinary", "a\"b;c", {{"a\"b", "c"}}},
        {"CR LF ends a record", "a\r\nb", {{"a"}, {"b"}}},
        {"lone CR inside a field is kept", "a\rb", {{"a\rb"}}},
        {"lone CR at a field start is skipped", "\ra;\rb", {{"a", "b"}}},
        {"quoted CR LF kept whole", "\"a\r\nb\";c", {{"a\r\nb", "c"}}},
        {"quoted LF kept", "\"a\nb\"", {{"a\nb"}}},
        {"unclosed quote runs to the end", "\"a;b\nc", {{"a;b\nc"}}},
        {"empty text", "", {}},
        {"only line ends and blanks", "\n\r\n   \n\t\n", {}},
        {"blank lines between records", "a\n\n  \nb\n", {{"a"}, {"b"}}},
        {"a line of only a delimiter", "a\n;\nb", {{"a"}, {"", ""}, {"b"}}},
        {"umlauts pass through", "TextId;German\nTitle;Ger\xc3\xa4te",
            {{"TextId", "German"}, {"Title", "Ger\xc3\xa4te"}}},
        {"character outside the 16-bit range", "\xf0\x9f\x98\x80;x", {{"\xf0\x9f\x98\x80", "x"}}},
        {"record ending in a quoted field then CR LF", "a;\"b\"\r\nc", {{"a", "b"}, {"c"}}},
    };
    return cases;
}

TEST(CsvParserTest, RecordsOfTheLanguageTableRules)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CsvParser::Parse(c.text, u';', u'"'), c.expected);
        // The 16-bit reading is the rule; the in-place reading must agree.
        EXPECT_EQ(CsvParser::ParseUtf16(c.text, u';', u'"'), c.expected);
    }
}

TEST(CsvParserTest, OtherDelimitersAndQualifiers)
{
    struct Other {
        const char* what;
        std::string text;
        char16_t delimiter;
        char16_t qualifier;
        Records expected;
    };
    // The tab case shows that the delimiter goes before blank skipping: the leading tab gives an
    // empty first field. The section sign is two bytes in UTF-8 but one char16_t, so a parser
    // working on bytes has to match both. Its literal is split because the b would otherwise be
    // read as part of the hex escape.
    const std::vector<Other> cases = {
        {"comma and single quote", "'a,b',c", u',', u'\'', {{"a,b", "c"}}},
        {"tab delimiter is not skipped as a blank", "\ta\tb", u'\t', u'"', {{"", "a", "b"}}},
        {"non-ASCII delimiter",
            "a\xc2\xa7"
            "b",
            u'\u00a7', u'"', {{"a", "b"}}},
        {"non-ASCII qualifier", "\xc2\xab;x\xc2\xab;y", u';', u'\u00ab', {{";x", "y"}}},
    };
    for (const Other& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CsvParser::Parse(c.text, c.delimiter, c.qualifier), c.expected);
        EXPECT_EQ(CsvParser::ParseUtf16(c.text, c.delimiter, c.qualifier), c.expected);
    }
}

TEST(CsvParserTest, MissingTextGivesNoRecords)
{
    // No text at all behaves like an empty one: no records and no failure.
    EXPECT_TRUE(CsvParser::ParseOptional(std::nullopt).empty());
}

TEST(CsvParserTest, ReaderDeliversRecordsOneAtATime)
{
    const std::u16string text = u"a;b\n\nc";
    StringReader reader(text);
    CsvParser::Records records(reader, u';', u'"');
    std::vector<std::u16string> record;
    ASSERT_TRUE(records.Next(record));
    EXPECT_EQ(record, (std::vector<std::u16string>{u"a", u"b"}));
    // The blank line between the records is skipped, and the reused vector holds only the new
    // record's field.
    ASSERT_TRUE(records.Next(record));
    EXPECT_EQ(record, (std::vector<std::u16string>{u"c"}));
    EXPECT_FALSE(records.Next(record));
}

// Peek leaves the position alone and Read moves it; past the end both give -1, also on repeated
// calls.
TEST(StringReaderTest, PeekAndReadStopAtTheEnd)
{
    StringReader reader(u"ab");
    EXPECT_EQ(reader.Peek(), 'a');
    EXPECT_EQ(reader.Read(), 'a');
    EXPECT_EQ(reader.Peek(), 'b');
    EXPECT_EQ(reader.Read(), 'b');
    EXPECT_EQ(reader.Peek(), -1);
    EXPECT_EQ(reader.Read(), -1);
    EXPECT_EQ(reader.Read(), -1);
    EXPECT_EQ(reader.Peek(), -1);

    StringReader none;
    EXPECT_EQ(none.Peek(), -1);
    EXPECT_EQ(none.Read(), -1);
}

} // namespace
} // namespace kwo
