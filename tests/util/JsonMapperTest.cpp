/*
 * Pins down which texts the JSON decoder accepts, which it refuses, and where its limits on depth
 * and size lie. Four small builders spell out the expected trees, which are compared as whole
 * values. JsonDecode reports through a success flag that it overwrites; the table tests preset the
 * flag to the opposite of what they expect, so a call that left it alone would fail. Input that is
 * refused must also give a value that is none.
 */
#include "util/JsonMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kwo {
namespace {

// Takes a double, so an integer literal such as Num(1) is converted here and the expected value is
// built from a floating-point number.
JsonValue Num(double d)
{
    return JsonValue(d);
}
JsonValue Str(std::string s)
{
    return JsonValue(std::move(s));
}
JsonValue List(JsonArray a)
{
    return JsonValue(std::move(a));
}
JsonValue Table(JsonObject o)
{
    return JsonValue(std::move(o));
}

TEST(JsonMapperTest, DecodesValuesWithTheLeniencies)
{
    struct Case {
        const char* what;
        std::string json;
        JsonValue expected;
    };
    // The raw strings pass their backslashes on to the decoder. For the joined pair, 0xD83D gives
    // 0x3D and 0xDE00 gives 0x200, so the code point is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600,
    // in UTF-8 the bytes f0 9f 98 80. Half a pair alone becomes U+FFFD, the bytes ef bf bd.
    const std::vector<Case> cases = {
        {"object with list and text", R"({"a": [1, 2.5, true, null], "b": "x"})",
            Table({{"a", List({Num(1), Num(2.5), JsonValue(true), JsonValue()})}, {"b", Str("x")}})},
        {"unicode escape", R"("\u0041")", Str("A")},
        {"surrogate pair escapes join", R"("\ud83d\ude00")", Str("\xf0\x9f\x98\x80")},
        {"lone surrogate escape becomes a replacement", R"("\ud83d")", Str("\xef\xbf\xbd")},
        {"missing commas", "[1 2 3]", List({Num(1), Num(2), Num(3)})},
        {"trailing comma", "[1,2,3,]", List({Num(1), Num(2), Num(3)})},
        {"leading and doubled commas", "[,1,,2]", List({Num(1), Num(2)})},
        {"members without commas", R"({"a":1 "b":2,})", Table({{"a", Num(1)}, {"b", Num(2)}})},
        {"unknown escape dropped", R"("\q")", Str("")},
        {"unknown escape inside text", R"("a\qb")", Str("ab")},
        {"simple escapes", R"("\"\\\/\b\f\n\r\t")", Str("\"\\/\b\f\n\r\t")},
        {"negative exponent number", "-1e3", Num(-1000.0)},
        {"plus in exponent", "[2E+2, 0.5e-1]", List({Num(200.0), Num(0.05)})},
        {"later duplicate key wins", R"({"a":1,"a":2})", Table({{"a", Num(2)}})},
        {"key opener need not be a quote", R"({1a":1, [b":2})", Table({{"a", Num(1)}, {"b", Num(2)}})},
        {"white space everywhere", " \t\r\n{ \"a\" : [ ] } ", Table({{"a", List({})}})},
        {"text after the value is ignored", "true false", JsonValue(true)},
        {"null", "null", JsonValue()},
        {"umlauts", "\"Ger\xc3\xa4te\"", Str("Ger\xc3\xa4te")},
        {"nested", R"({"a":{"b":[[]]}})", Table({{"a", Table({{"b", List({List({})})}})}})},
        {"huge number is infinite", "1e400", Num(HUGE_VAL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool success = false;
        const JsonValue value = JsonMapper::JsonDecode(c.json, success);
        EXPECT_TRUE(success);
        EXPECT_TRUE(value == c.expected);
    }
}

TEST(JsonMapperTest, ErrorsGiveNone)
{
    // Lenient commas have a limit: "[1 2 3]" decodes, but in "[1-2]" the minus does not start a
    // second number and the whole text is refused. One bad element fails the entire decode; no
    // partial list comes back.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unclosed object", R"({"a":1)"},
        {"unclosed array", "[1,2"},
        {"unclosed text", R"("abc)"},
        {"backslash at the end", R"("abc\)"},
        {"short unicode escape", R"("\u00")"},
        {"non-hex unicode escape", R"("\u00g1")"},
        {"missing colon", R"({"a" 1})"},
        {"bare word", "[yes]"},
        {"upper-case word", "TRUE"},
        {"cut-off word", "tru"},
        {"number that is no number", "[1-2]"},
        {"lone minus", "-"},
        {"two signs", "+-1"},
        {"empty text", ""},
        {"only blanks", "  \n"},
        {"closing bracket first", "]"},
        {"wrong closer", "[1}"},
        {"key that is no text", "{1:2}"},
        {"key opened by an unknown character", "{'a':1}"},
    };
    for (const auto& [what, json] : cases) {
        SCOPED_TRACE(what);
        bool success = true;
        const JsonValue value = JsonMapper::JsonDecode(json, success);
        EXPECT_FALSE(success);
        EXPECT_TRUE(value.IsNone());
    }
}

TEST(JsonMapperTest, NestingIsBounded)
{
    // Within the bound it decodes; beyond it it is an error, not a stack
    // overflow, for arrays and objects alike.
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        // Puts all openers before all closers, so depth 2 with square brackets gives "[[]]".
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    bool success = false;
    (void)JsonMapper::JsonDecode(nested(JsonMapper::kMaxDepth, "[", "]"), success);
    // The bound is inclusive: exactly kMaxDepth arrays decode, and one more is an error.
    EXPECT_TRUE(success);
    (void)JsonMapper::JsonDecode(nested(JsonMapper::kMaxDepth + 1, "[", "]"), success);
    EXPECT_FALSE(success);
    (void)JsonMapper::JsonDecode(nested(JsonMapper::kMaxDepth + 1, "{\"a\":", "}"), success);
    EXPECT_FALSE(success);
    // A million openers without closers.
    (void)JsonMapper::JsonDecode(std::string(1'000'000, '['), success);
    // The missing closers alone make this text an error. What counts is that the call returns at
    // all, since one recursion for each bracket would use up the stack.
    EXPECT_FALSE(success);
}

TEST(JsonMapperTest, OversizedInputIsRefused)
{
    // Apart from its length this is a well-formed text value, so only the size can be the reason
    // for refusing it. With its two quotes it is kMaxInputBytes + 2 bytes long.
    std::string text = "\"";
    text.append(JsonMapper::kMaxInputBytes, 'a');
    text += '"';
    bool success = true;
    EXPECT_TRUE(JsonMapper::JsonDecode(text, success).IsNone());
    EXPECT_FALSE(success);
}

} // namespace
} // namespace kwo
