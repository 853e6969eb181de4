#include "store/PlaceNrCollator.h"
#include "store/TextRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kwo::test {
namespace {

TEST(PlaceNrCollatorTest, DigitTextsCollateInByteOrder)
{
    // The list sorts all-digit place numbers by their bytes instead of by
    // collation keys; that is only right if the collator agrees everywhere.
    std::mt19937 random(7);
    std::vector<std::string> texts = {"", "0", "00", "000", "1", "10", "100", "2", "9", "09", "099"};
    for (int i = 0; i < 300; ++i) {
        std::string text(random() % 5, '0');
        for (char& c : text)
            c = static_cast<char>('0' + random() % 10);
        texts.push_back(text);
    }
    for (const auto& a : texts)
        for (const auto& b : texts) {
            const int bytes = a.compare(b);
            EXPECT_EQ(PlaceNrCollator::Compare(a, b), (bytes > 0) - (bytes < 0)) << a << " vs " << b;
        }
}

TEST(PlaceNrCollatorTest, SortKeysFollowTheCollator)
{
    std::vector<std::string> texts = {"b2", "Ä1", "a10", "A1", "ä1", "10a", "z", "Z", "", "ß", "ss"};
    for (const auto& a : texts)
        for (const auto& b : texts) {
            const int byKey = PlaceNrCollator::SortKey(a).compare(PlaceNrCollator::SortKey(b));
            EXPECT_EQ((byKey > 0) - (byKey < 0), PlaceNrCollator::Compare(a, b)) << a << " vs " << b;
        }
    // Culture-aware, not byte order: "Ä1" sits with the a's, before "b2".
    EXPECT_LT(PlaceNrCollator::Compare("Ä1", "b2"), 0);
    EXPECT_LT(PlaceNrCollator::Compare("a10", "B"), 0);
}

TEST(TextRulesTest, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  Merkur  ", "Merkur"}, {"\t\r\nMerkur Disc\v\f", "Merkur Disc"},
        {"\xC2\xA0Ärger\xE2\x80\x83", "Ärger"}, // no-break space, em space
        {"   ", ""}, {"", ""}, {"a \xC2\xA0 b", "a \xC2\xA0 b"},
        {" \xFF ", "\xFF"}, // broken UTF-8 is kept, not cut apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TrimWhiteSpace(c.in), c.out);
    }
}

TEST(TextRulesTest, RepairUtf8ReplacesOnlyBrokenSequences)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Spielgerät", "Spielgerät"},
        {std::string("a\xFF"
                     "b"),
            "a\xEF\xBF\xBD"
            "b"},
        {std::string("\xC3"), "\xEF\xBF\xBD"}, // cut-off sequence
        {std::string("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {std::string("x\0y", 3), std::string("x\0y", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(RepairUtf8(c.in), c.out);
    }
}

} // namespace
} // namespace kwo::test
