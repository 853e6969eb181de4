/*
 * Checks that records survive the trip to JSON text and back, and that the text itself has exactly
 * the expected bytes. A record names its members once in Fields, and both ToJson and
 * FromJsonOverwrite work from that listing, so its order is also the order of the text. Most tests
 * start from Filled or a default Everything, pass it through one or both calls, and compare either
 * members or the re-written text. FromJsonOverwrite changes an existing record and reports failure
 * with false, while FromJson builds a new one.
 */
#include "platform/data/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::platform {
namespace {

// Travels as its number, so ADMIN is written as 1; the name "ADMIN" in the text is rejected.
enum class Kind : int32_t { USER = 0, ADMIN = 1 };

struct Base : ISerializable {
    std::string mPrefsKey;
    void Fields(JsonFields& f) override { f("mPrefsKey", mPrefsKey); }
};

struct Item : ISerializable {
    std::string mName;
    int32_t mPlace = 0;
    bool mFlag = false;
    // Left out of Fields on purpose: the expected texts below show items with three members, and
    // this one is not among them.
    bool mNotSerializedFlag = false;
    void Fields(JsonFields& f) override
    {
        f("mName", mName);
        f("mPlace", mPlace);
        f("mFlag", mFlag);
    }
};

struct Inner : ISerializable {
    int32_t mYear = 0;
    void Fields(JsonFields& f) override { f("mYear", mYear); }
};

// Gathers the supported member types in one record: scalars, text, enum, nested record, nullable
// pointer and lists of them. A new member needs a line in Fields, a value in Filled and a place in
// the expected text of the first test.
struct Everything : Base {
    bool mFlag = false;
    int32_t mI32 = 0;
    int64_t mI64 = 0;
    uint32_t mU32 = 0;
    uint64_t mU64 = 0;
    float mFloat = 0;
    double mDouble = 0;
    std::string mText;
    Kind mKind = Kind::USER;
    Inner mInner;
    std::shared_ptr<Item> mMaybe;
    std::vector<int32_t> mNumbers;
    // std::vector<bool> packs its elements and hands out proxies, so they cannot be bound to a
    // bool& like the elements of the other lists. It is therefore a case of its own.
    std::vector<bool> mFlags;
    std::vector<std::string> mTexts;
    std::vector<Kind> mKinds;
    std::vector<Inner> mInners;
    std::vector<std::shared_ptr<Item>> mItems;

    void Fields(JsonFields& f) override
    {
        // Has to come first for mPrefsKey to lead the text. Without this call the inherited member
        // would be neither written nor read, since overriding Fields replaces the base listing.
        Base::Fields(f);
        f("mFlag", mFlag);
        f("mI32", mI32);
        f("mI64", mI64);
        f("mU32", mU32);
        f("mU64", mU64);
        f("mFloat", mFloat);
        f("mDouble", mDouble);
        f("mText", mText);
        f("mKind", mKind);
        f("mInner", mInner);
        f("mMaybe", mMaybe);
        f("mNumbers", mNumbers);
        f("mFlags", mFlags);
        f("mTexts", mTexts);
        f("mKinds", mKinds);
        f("mInners", mInners);
        f("mItems", mItems);
    }
};

std::shared_ptr<Item> MakeItem(std::string name, int32_t place, bool flag)
{
    auto item = std::make_shared<Item>();
    item->mName = std::move(name);
    item->mPlace = place;
    item->mFlag = flag;
    return item;
}

// Gives each serialized member a value that differs from its default, so a member lost on the way
// shows up as a difference.
Everything Filled()
{
    Everything e;
    e.mPrefsKey = "MZ7CGDeviceList";
    e.mFlag = true;
    // The integer members sit at the ends of their ranges. The 64-bit ones would not survive a
    // detour through double: 18446744073709551615 would become 18446744073709551616.
    e.mI32 = std::numeric_limits<int32_t>::min();
    e.mI64 = std::numeric_limits<int64_t>::max();
    e.mU32 = std::numeric_limits<uint32_t>::max();
    e.mU64 = std::numeric_limits<uint64_t>::max();
    // Neither 0.1 nor 1/3 has a finite binary form, so the writer must print enough digits to get
    // the same bits back.
    e.mFloat = 0.1f;
    e.mDouble = 1.0 / 3.0;
    // Mixes a two-byte and a four-byte UTF-8 character with a quote, a backslash and control
    // characters, which JSON must escape.
    e.mText = "Spielger\xC3\xA4te \"quoted\" \\ \n\t\x01 \xF0\x9F\x8E\xB0";
    e.mKind = Kind::ADMIN;
    e.mInner.mYear = 2026;
    e.mMaybe = MakeItem("maybe", 5, true);
    e.mNumbers = {3, -1, 0};
    e.mFlags = {true, false, true};
    e.mTexts = {"", "a"};
    e.mKinds = {Kind::ADMIN, Kind::USER};
    // The first element keeps its default year, which appears as {"mYear":0} in the expected text.
    e.mInners.resize(2);
    e.mInners[1].mYear = 7;
    e.mItems = {MakeItem("A", 1, false), MakeItem("B", 2, true)};
    return e;
}

TEST(JsonSerializerTest, WritesCompactObjectInDeclarationOrderBaseFirst)
{
    Everything e = Filled();
    // Swaps in values with short, certain spellings: 0.5 and 2.25 are exact in binary. The null
    // pointer shows that an empty mMaybe is still written, as null.
    e.mText = "t";
    e.mFloat = 0.5f;
    e.mDouble = 2.25;
    e.mMaybe = nullptr;
    EXPECT_EQ(JsonSerializer::ToJson(e),
        R"({"mPrefsKey":"MZ7CGDeviceList","mFlag":true,"mI32":-2147483648,)"
        R"("mI64":9223372036854775807,"mU32":4294967295,"mU64":18446744073709551615,)"
        R"("mFloat":0.5,"mDouble":2.25,"mText":"t","mKind":1,"mInner":{"mYear":2026},"mMaybe":null,)"
        R"("mNumbers":[3,-1,0],"mFlags":[true,false,true],"mTexts":["","a"],"mKinds":[1,0],)"
        R"("mInners":[{"mYear":0},{"mYear":7}],)"
        R"("mItems":[{"mName":"A","mPlace":1,"mFlag":false},{"mName":"B","mPlace":2,"mFlag":true}]})");
}

TEST(JsonSerializerTest, RoundTripsEveryFieldTypeExactly)
{
    Everything original = Filled();
    const std::string text = JsonSerializer::ToJson(original);
    Everything loaded;
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(text, loaded));
    // Comparing texts covers the whole record without an equality operator. It would miss an error
    // that writing and reading share, hence the direct checks on members below.
    EXPECT_EQ(JsonSerializer::ToJson(loaded), text);
    EXPECT_EQ(loaded.mFloat, 0.1f);
    EXPECT_EQ(loaded.mDouble, 1.0 / 3.0);
    EXPECT_EQ(loaded.mU64, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(loaded.mText, original.mText);
    // Stops the test before the indexing below could reach past a shorter list.
    ASSERT_EQ(loaded.mItems.size(), 2u);
    EXPECT_EQ(loaded.mItems[1]->mName, "B");
    EXPECT_TRUE(loaded.mItems[1]->mFlag);
    ASSERT_TRUE(loaded.mMaybe);
    EXPECT_EQ(loaded.mMaybe->mPlace, 5);
}

TEST(JsonSerializerTest, FloatsRoundTripAcrossTheirRange)
{
    // Includes both zeros, the smallest subnormal 5e-324 and the largest finite double.
    const double doubles[] = {0.0, -0.0, 1e-300, 5e-324, 1.7976931348623157e308, 123456.789, -2.5e-7};
    // 16777217 is 2^24 + 1, which float cannot hold; the literal is already 16777216 before it is
    // written.
    const float floats[] = {0.1f, 3.4028235e38f, 1.4e-45f, -7.25f, 16777217.0f, 0.3f};
    for (double d : doubles) {
        SCOPED_TRACE(d);
        Everything e;
        e.mDouble = d;
        Everything back;
        ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(JsonSerializer::ToJson(e), back));
        EXPECT_EQ(back.mDouble, d);
        // -0.0 == 0.0 is true, so the comparison above cannot tell whether the sign was kept.
        EXPECT_EQ(std::signbit(back.mDouble), std::signbit(d));
    }
    for (float v : floats) {
        SCOPED_TRACE(v);
        Everything e;
        e.mFloat = v;
        Everything back;
        ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(JsonSerializer::ToJson(e), back));
        EXPECT_EQ(back.mFloat, v);
    }
}

TEST(JsonSerializerTest, NotANumberIsWrittenAsNullAndReadBack)
{
    Everything e;
    e.mDouble = std::numeric_limits<double>::quiet_NaN();
    const std::string text = JsonSerializer::ToJson(e);
    EXPECT_NE(text.find(R"("mDouble":null)"), std::string::npos);
    Everything back;
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(text, back));
    // JSON has no spelling for NaN, so null stands for it. The member started at 0, which proves
    // that null was applied and not skipped. NaN is unequal to itself, so isnan has to do the
    // check.
    EXPECT_TRUE(std::isnan(back.mDouble));
}

TEST(JsonSerializerTest, OverwriteIgnoresUnknownAndKeepsMissingMembers)
{
    Everything e = Filled();
    // Carries extra white space, an unknown member with nested content, and an unknown member
    // inside a list element; the reader has to step over them.
    const std::string text = R"( { "mI32" : 42 , "unknown" : {"deep":[1,2,{"x":null}]},
        "mItems" : [ { "mName" : "only", "extra": 1 } ] } )";
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(text, e));
    EXPECT_EQ(e.mI32, 42);
    EXPECT_EQ(e.mPrefsKey, "MZ7CGDeviceList");
    EXPECT_EQ(e.mInner.mYear, 2026);
    EXPECT_EQ(e.mTexts, (std::vector<std::string>{"", "a"}));
    // A list is replaced as a whole; its new elements start from defaults.
    ASSERT_EQ(e.mItems.size(), 1u);
    EXPECT_EQ(e.mItems[0]->mName, "only");
    // The old first item had place 1, so 0 shows that the new element did not inherit from it.
    EXPECT_EQ(e.mItems[0]->mPlace, 0);
}

TEST(JsonSerializerTest, RepeatedMemberInTheTextCountsWithItsLastValue)
{
    Everything e;
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(R"({"mI32":1,"mText":"a","mI32":2})", e));
    EXPECT_EQ(e.mI32, 2);
    EXPECT_EQ(e.mText, "a");
    // The last value also decides whether the type fits: a good 1 does not rescue the later "2",
    // while in the next line a bad "2" is forgiven because 3 follows.
    EXPECT_FALSE(JsonSerializer::FromJsonOverwrite(R"({"mI32":1,"mI32":"2"})", e));
    EXPECT_TRUE(JsonSerializer::FromJsonOverwrite(R"({"mI32":"2","mI32":3})", e));
    EXPECT_EQ(e.mI32, 3);
}

TEST(JsonSerializerTest, NestedRecordIsOverwrittenInPlace)
{
    Everything e = Filled();
    // Unlike a list element, a nested record keeps what the text does not mention, so an empty
    // object changes nothing. For the pointer below, null is a value and clears it.
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(R"({"mInner":{}})", e));
    EXPECT_EQ(e.mInner.mYear, 2026);
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(R"({"mMaybe":null})", e));
    EXPECT_FALSE(e.mMaybe);
}

TEST(JsonSerializerTest, RejectsBadTextAndLeavesTheRecordAsItWas)
{
    const char* cases[] = {
        "", "not json",
        R"({"mI32":1)", // cut off
        R"({"mI32":1}x)", // trailing garbage
        R"([1,2])", // not an object
        R"("text")", "null",
        R"({"mI32":"1"})", // text for a number
        R"({"mI32":1.5})", // fraction for an integer
        R"({"mI32":2147483648})", // out of range
        R"({"mU32":-1})", // negative for unsigned
        R"({"mU64":1e3})", // float notation for an integer
        R"({"mI64":9223372036854775808})", // one past int64
        R"({"mFlag":1})", // number for a bool
        R"({"mText":null})", R"({"mFloat":"0.5"})", R"({"mKind":"ADMIN"})", R"({"mInner":[]})",
        R"({"mInner":{"mYear":"x"}})", R"({"mNumbers":{}})", R"({"mNumbers":[1,"2"]})",
        R"({"mFlags":[true,0]})",
        R"({"mItems":[{"mName":"ok"},{"mPlace":"bad"}]})", // bad element after a good one
        R"({"mItems":[5]})", R"({"mMaybe":{"mFlag":"no"}})",
        R"({"mText":"\ud800"})", // lone surrogate
        "{\"mText\":\"\xC3\x28\"}", // invalid UTF-8
    };
    // Every case begins with a full record, and the text before and after must agree. This demands
    // all or nothing: with a good first item and a bad second one, the old list must still be in
    // place.
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Everything e = Filled();
        const std::string before = JsonSerializer::ToJson(e);
        EXPECT_FALSE(JsonSerializer::FromJsonOverwrite(text, e));
        EXPECT_EQ(JsonSerializer::ToJson(e), before);
    }
}

TEST(JsonSerializerTest, SurvivesDeeplyNestedInput)
{
    // A reader that calls itself per level would need 100000 nested calls here and could exhaust
    // the stack. The unknown value is well formed, so it is skipped and the call succeeds.
    const std::string deep = "{\"unknown\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    Everything e;
    EXPECT_TRUE(JsonSerializer::FromJsonOverwrite(deep, e));
    // Here the brackets are never closed and belong to a known member, so the call must fail,
    // equally without running out of stack.
    const std::string open = "{\"mNumbers\":" + std::string(100000, '[');
    EXPECT_FALSE(JsonSerializer::FromJsonOverwrite(open, e));
}

TEST(JsonSerializerTest, InvalidUtf8IsReplacedWhenWriting)
{
    Item item;
    // The byte 0xFF cannot occur in UTF-8 and comes back as U+FFFD, the bytes EF BF BD. The
    // literal is split because b is a hex digit and would otherwise join the escape.
    item.mName = "a\xFF"
                 "b";
    const std::string text = JsonSerializer::ToJson(item);
    Item back;
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(text, back));
    EXPECT_EQ(back.mName,
        "a\xEF\xBF\xBD"
        "b");
}

// The writer prints straight to text; what it prints must be exactly what
// nlohmann prints for the same tree, since stored texts and checksums over
// them depend on every byte.
TEST(JsonSerializerTest, WrittenTextMatchesThePrintedTreeByteForByte)
{
    // -1 asks for compact output, false keeps non-ASCII characters unescaped, and the replace
    // handler puts U+FFFD where the default would throw on invalid UTF-8.
    const auto printed = [](const nlohmann::ordered_json& tree) {
        return tree.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    // Covers escapes, control characters, the edges of the valid UTF-8 ranges and sequences that
    // are broken or cut short. The text with a NUL passes its length, 3 + 1 + 6 = 10, because a
    // plain C string would end at the NUL.
    const std::string texts[] = {
        "",
        "plain ASCII ~ {}[]:,",
        "\"quoted\"",
        "back\\slash",
        std::string("nul\0inside", 10),
        "\x01\x08\t\n\x0B\x0C\r\x1F",
        "unit\x1Fseparator",
        "\x7F delete",
        "Spielger\xC3\xA4t \xE2\x82\xAC \xF0\x9F\x8E\xB0",
        "\xFF lone high byte",
        "\x80 lone continuation",
        "\xC3\x28 bad second byte",
        "\xC0\xAF overlong slash",
        "\xED\xA0\x80 encoded surrogate",
        "cut at the end \xE2\x82",
        "\xF4\x90\x80\x80 past U+10FFFF",
        "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF edges",
        "\xC1\xBF overlong two",
        "\xE0\x9F\xBF overlong three",
        "\xF0\x8F\xBF\xBF overlong four",
        "\xF5\x80\x80\x80 lead past F4",
        "\xC3\xA4\"\xC3\xA4 umlauts round a quote",
        "\xC3\xA4\x7F\x1F umlaut then controls",
        "cut after the lead \xC3",
        "\xF0\x9F\x8E cut four",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        Item item;
        item.mName = text;
        item.mPlace = -7;
        // The ordered variant keeps insertion order; the standard json type sorts its keys and
        // would put mFlag first.
        nlohmann::ordered_json tree = {{"mName", text}, {"mPlace", -7}, {"mFlag", false}};
        EXPECT_EQ(JsonSerializer::ToJson(item), printed(tree));
    }
    const double doubles[] = {0.0, -0.0, 0.1, 1.0 / 3.0, 1e300, -2.5e-7, 5e-324, 1e21, 123456789012345678.0,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double d : doubles) {
        SCOPED_TRACE(d);
        Everything e;
        e.mDouble = d;
        e.mFloat = static_cast<float>(d);
        const std::string text = JsonSerializer::ToJson(e);
        // Cuts out the value between the member's colon and the next comma. This works because
        // both members looked up are followed by another one and a printed number holds no comma.
        const auto at = [&](std::string_view member) {
            const size_t start = text.find(member) + member.size();
            return text.substr(start, text.find(',', start) - start);
        };
        EXPECT_EQ(at(R"("mDouble":)"), printed(d));
        // A float is printed as the double it widens to, so 0.1f gives 0.10000000149011612 and not
        // 0.1.
        EXPECT_EQ(at(R"("mFloat":)"), printed(static_cast<double>(static_cast<float>(d))));
    }
}

// A record that names a field twice keeps the tree's rule: one member, at
// the first position, with the last value.
TEST(JsonSerializerTest, RepeatedFieldNameKeepsFirstPlaceAndLastValue)
{
    // The first mX fixes the position ahead of mC and the second supplies the value, so "first"
    // does not appear in the text.
    struct Twice : ISerializable {
        std::string mA = "first";
        std::string mB = "second";
        int32_t mC = 3;
        void Fields(JsonFields& f) override
        {
            f("mX", mA);
            f("mC", mC);
            f("mX", mB);
        }
    };
    // Repeats the check inside a list, where the repeated member has to be found within its own
    // object and not in the neighbour before it.
    struct Holder : ISerializable {
        std::vector<Twice> mList = std::vector<Twice>(2);
        void Fields(JsonFields& f) override { f("mList", mList); }
    };
    Twice twice;
    EXPECT_EQ(JsonSerializer::ToJson(twice), R"({"mX":"second","mC":3})");
    Holder holder;
    EXPECT_EQ(JsonSerializer::ToJson(holder), R"({"mList":[{"mX":"second","mC":3},{"mX":"second","mC":3}]})");
}

TEST(JsonSerializerTest, FromJsonMakesAFreshRecordOrNull)
{
    auto item = JsonSerializer::FromJson<Item>(R"({"mName":"x","mPlace":3})");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->mName, "x");
    EXPECT_EQ(item->mPlace, 3);
    // The same type mismatch that makes FromJsonOverwrite return false yields an empty result
    // here, not a half-filled record.
    EXPECT_FALSE(JsonSerializer::FromJson<Item>(R"({"mPlace":"3"})"));
}

} // namespace
} // namespace kwo::platform
