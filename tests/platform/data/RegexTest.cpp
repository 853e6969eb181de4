/*
 * Pins down the pattern behaviour that the two password rules depend on, and how matching copes
 * with broken patterns, costly input and invalid UTF-8. A pattern goes through Regex::Compile,
 * whose result is empty on a bad pattern and must be tested before use. IsMatch then answers yes
 * or no, and Match also gives position and groups. Both search the whole subject unless the
 * pattern is anchored.
 */
#include "platform/data/Regex.h"

#include <gtest/gtest.h>

#include <string>

namespace kwo::platform {
namespace {

// Each lookahead starts at the beginning and consumes nothing, so digit, lower case and upper case
// may come in any order. The last part then asks for at least eight characters.
const char* kAdminRule = R"(^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{8,}$)";
// The first eight lookaheads forbid a rising run at the start. The ninth forbids a character
// followed by three more of itself anywhere it can reach, and the end asks for at least four
// characters.
const char* kUserRule
    = R"(^(?!0123)(?!1234)(?!2345)(?!3456)(?!4567)(?!5678)(?!6789)(?!7890)(?!.*(.)\1{3}).{4,}$)";

struct Case {
    std::string subject;
    bool match;
};

void ExpectAll(const char* pattern, std::initializer_list<Case> cases)
{
    auto regex = Regex::Compile(pattern);
    // An assertion leaves just this helper, not the calling test, but it does keep the loop from
    // using an empty regex.
    ASSERT_TRUE(regex);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        EXPECT_EQ(regex->IsMatch(c.subject), c.match);
    }
}

TEST(RegexTest, AdminPasswordRule)
{
    ExpectAll(kAdminRule,
        {
            {"Abcdefg1", true},
            {"1aB$$$$$", true},
            {"abcdefg1", false}, // no upper case
            {"ABCDEFG1", false}, // no lower case
            {"Abcdefgh", false}, // no digit
            {"Abcdef1", false}, // seven characters
            {"", false},
            {"Abcd\nefg1", false}, // `.` stops at a line feed
            {"\xC3\x84"
             "bcdefg1",
                false}, // Ä is no ASCII upper case
            {"Abcdefg\xD9\xA3", false}, // Arabic-Indic digit is no \d
            {"Abcdefg1\xC3\xA4\xC3\xB6", true},
        });
}

TEST(RegexTest, UserPasswordRule)
{
    // Lengths count characters, not bytes: three ä and an x are seven bytes but pass as four
    // characters. "aaa\naaa" fails because `.` cannot cross the line feed after the third a.
    ExpectAll(kUserRule,
        {
            {"1357", true},
            {"135", false},
            {"0123", false},
            {"1234xyz", false},
            {"7890", false},
            {"6789abc", false},
            {"01234", false},
            {"x1234", true}, // the run only counts at the beginning
            {"91234", true},
            {"1111", false},
            {"ab1111cd", false}, // four equal in the middle
            {"ab111cd1", true}, // three equal are fine
            {"aaa\naaa", false},
            {"", false},
            {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", false}, // four equal multi-byte characters
            {"\xC3\xA4\xC3\xA4\xC3\xA4x", true},
        });
}

TEST(RegexTest, RejectsPatternsThatDoNotCompile)
{
    // An open group, an open character class, a range whose lower bound exceeds the upper, an
    // unfinished group prefix and a lone backslash.
    for (const char* pattern : {"(", "[a-", "a{2,1}", "(?<", "\\"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(Regex::Compile(pattern));
    }
}

TEST(RegexTest, HostileInputEndsWithoutAMatch)
{
    const std::string longA(100000, 'a');
    // The nested repeats can split a run of a's in exponentially many ways, and the final b makes
    // them all fail. The plain run must still match, so refusing long subjects outright would not
    // pass.
    auto nested = Regex::Compile("^(a+)+$");
    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->IsMatch(longA + "b"));
    EXPECT_TRUE(nested->IsMatch(longA));

    auto user = Regex::Compile(kUserRule);
    auto admin = Regex::Compile(kAdminRule);
    ASSERT_TRUE(user && admin);
    std::string mixed;
    // Repeats abc, so no character follows itself and the user rule holds; without digit or upper
    // case the admin rule does not.
    for (int i = 0; i < 100000; ++i)
        mixed += static_cast<char>('a' + i % 3);
    EXPECT_TRUE(user->IsMatch(mixed));
    EXPECT_FALSE(admin->IsMatch(mixed));
    EXPECT_FALSE(user->IsMatch(longA));
}

TEST(RegexTest, InvalidUtf8SubjectDoesNotMatchWhereItIsBroken)
{
    auto any = Regex::Compile("^.{4,}$");
    ASSERT_TRUE(any);
    // The anchored pattern would have to cross the bad byte, while the unanchored one below finds
    // its text behind it. The literals are split because c and d are hex digits.
    EXPECT_FALSE(any->IsMatch("ab\xFF"
                              "cd"));
    EXPECT_FALSE(any->IsMatch("\xC3"));
    auto word = Regex::Compile("cd");
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->IsMatch("ab\xFF"
                              "cd"));
}

TEST(RegexTest, MatchReportsPositionAndGroups)
{
    auto regex = Regex::Compile(R"((\d+)-(x)?(\w+))");
    ASSERT_TRUE(regex);
    auto match = regex->Match("id 42-abc rest");
    ASSERT_TRUE(match);
    // Offsets count from 0 and the end is exclusive: "id " takes 0 to 2 and "42-abc" takes 3 to 8.
    EXPECT_EQ(match->begin, 3u);
    EXPECT_EQ(match->end, 9u);
    ASSERT_EQ(match->groups.size(), 4u);
    EXPECT_EQ(match->groups[0], "42-abc");
    EXPECT_EQ(match->groups[1], "42");
    // The optional x took no part in the match, so its group is empty yet keeps its slot; \w+
    // stays at index 3.
    EXPECT_FALSE(match->groups[2]);
    EXPECT_EQ(match->groups[3], "abc");
    // The subject has nine characters, so a start at 10 lies past its end and gives no match
    // instead of an error.
    EXPECT_FALSE(regex->Match("id 42-abc", 4 + 6));
    EXPECT_FALSE(regex->Match("short", 99));
}

} // namespace
} // namespace kwo::platform
