/*
 * Checks the import of received lists against a second reader, the serializer's generic load, over
 * many well-formed and broken texts. WithChecksum completes a case, ReadGenerically gives the
 * expected result, and EntriesOf turns both lists into plain strings that can be compared. Two
 * further tests cover the length limit of a field and the checksum of a long list. Neither store
 * nor installed key is used, as exported values are plain.
 */
#include "store/ExportedList.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Sha256.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kwo {
namespace {

using Entries = std::vector<std::array<std::string, 4>>;

// Compares by value, since two lists never share their entry objects. Entries are dereferenced
// unchecked, so a list that may hold null entries has to be looked through first.
Entries EntriesOf(const ExportedList& list)
{
    Entries entries;
    for (const auto& e : list.GetList())
        entries.push_back({e->DeviceName(), e->PlaceNr(), e->DeviceId(), e->AesKey()});
    return entries;
}

// The received list as the record serializer's generic load reads it, with
// the same acceptance: no null entry, a checksum matching the list.
std::optional<Entries> ReadGenerically(const std::string& text)
{
    ExportedList list;
    if (!platform::JsonSerializer::FromJsonOverwrite(text, list))
        return std::nullopt;
    // This must come before EntriesOf, which would dereference the null pointer that the generic
    // load leaves for a null entry.
    for (const auto& entry : list.GetList())
        if (!entry)
            return std::nullopt;
    if (list.Checksum().empty() || list.Checksum() != list.GetChecksum())
        return std::nullopt;
    return EntriesOf(list);
}

// "@CS@" in a case stands for the checksum of the list the generic load
// reads from it, so every case but the broken ones carries a valid one.
std::string WithChecksum(std::string text)
{
    // Only the first marker is replaced, and a text without one is returned as it is; that is how
    // the cases with a wrong or missing checksum keep theirs.
    const auto at = text.find("@CS@");
    if (at == std::string::npos)
        return text;
    std::string probe = text;
    // Taking the marker out leaves an empty checksum but the same list, so the entries can be
    // loaded before their checksum is known.
    probe.replace(at, 4, "");
    ExportedList list;
    // Stays in place when the list cannot be loaded or holds a null entry. It cannot match by
    // chance: a SHA-256 hash in Base64 has 44 characters.
    std::string checksum = "none";
    if (platform::JsonSerializer::FromJsonOverwrite(probe, list)) {
        bool nullEntry = false;
        for (const auto& entry : list.GetList())
            nullEntry = nullEntry || !entry;
        if (!nullEntry)
            checksum = list.GetChecksum();
    }
    text.replace(at, 4, checksum);
    return text;
}

// The import reads the text without the generic tree; whatever the text,
// it must take exactly what the generic load takes, and refuse the rest.
TEST(ExportedListTest, ImportReadsWhatTheGenericLoadReads)
{
    // The expected outcome is stated for each case, so the test also fails when both readers agree
    // on the wrong answer. For repeated members the last one decides: 1 followed by \"A\" is
    // accepted, \"A\" followed by 1 refuses the whole list.
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"two entries",
            R"({"mList":[{"mDn":"A","mPnr":"1","mDid":"X1","mKey":"k1"},)"
            R"({"mDn":"B","mPnr":"2","mDid":"X2","mKey":"k2"}],"mCs":"@CS@"})",
            true},
        {"empty list", R"({"mList":[],"mCs":"@CS@"})", true},
        {"checksum first", R"({"mCs":"@CS@","mList":[{"mDn":"A","mPnr":"1","mDid":"X1","mKey":"k1"}]})",
            true},
        {"unknown members of any shape",
            R"({"v":{"a":[1,{"b":null}]},"mList":[{"x":[["y"]],"mDn":"A","mPnr":"1","z":{"mDn":5},)"
            R"("mDid":"X1","mKey":"k1","n":1.5}],"w":[true],"mCs":"@CS@"})",
            true},
        {"missing members stay empty", R"({"mList":[{"mDn":"A"},{}],"mCs":"@CS@"})", true},
        {"escapes and UTF-8",
            R"({"mList":[{"mDn":"Spielger\u00e4t \"7\"\n","mPnr":"0\\1","mDid":"Ä"}],"mCs":"@CS@"})", true},
        {"repeated field, last one a string", R"({"mList":[{"mDn":1,"mDn":"A"}],"mCs":"@CS@"})", true},
        {"repeated field, last one a number", R"({"mList":[{"mDn":"A","mDn":1}],"mCs":"@CS@"})", false},
        {"repeated list, last one good", R"({"mList":"x","mList":[{"mDn":"A","mPnr":"1"}],"mCs":"@CS@"})",
            true},
        {"repeated list, earlier entries dropped",
            R"({"mList":[{"mDn":"Alt"}],"mList":[{"mDn":"Neu"}],"mCs":"@CS@"})", true},
        {"repeated list, last one bad", R"({"mList":[{"mDn":"A"}],"mList":{},"mCs":"@CS@"})", false},
        {"repeated checksum, last one a string", R"({"mList":[{"mDn":"A"}],"mCs":1,"mCs":"@CS@"})", true},
        {"checksum not a string", R"({"mList":[{"mDn":"A"}],"mCs":[]})", false},
        {"wrong checksum", R"({"mList":[{"mDn":"A"}],"mCs":"AAAA"})", false},
        {"no checksum", R"({"mList":[{"mDn":"A"}]})", false},
        {"field an object", R"({"mList":[{"mDn":{"a":"b"}}],"mCs":"@CS@"})", false},
        {"field null", R"({"mList":[{"mPnr":null}],"mCs":"@CS@"})", false},
        {"null entry", R"({"mList":[null],"mCs":"@CS@"})", false},
        {"entry a number", R"({"mList":[5],"mCs":"@CS@"})", false},
        {"entry an array", R"({"mList":[[{"mDn":"A"}]],"mCs":"@CS@"})", false},
        {"list an object", R"({"mList":{"mDn":"A"},"mCs":"@CS@"})", false},
        {"whole text an array", R"([{"mList":[],"mCs":"@CS@"}])", false},
        {"whole text a string", R"("mList")", false},
        {"text after the object", R"({"mList":[],"mCs":"@CS@"} {})", false},
        {"cut off", R"({"mList":[{"mDn":"A")", false},
        {"invalid UTF-8", "{\"mList\":[{\"mDn\":\"\xff\"}],\"mCs\":\"@CS@\"}", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = WithChecksum(c.text);
        const auto expected = ReadGenerically(text);
        // Settles first that the reference itself behaves as the table says; comparing the import
        // with a wrong reference would prove nothing.
        ASSERT_EQ(expected.has_value(), c.accepted);
        const ExportedList imported = ExportedList::ImportFromJson(text);
        EXPECT_EQ(EntriesOf(imported), expected.value_or(Entries{}));
        // A refused import and an accepted empty list both have no entries. The checksum tells
        // them apart: it is empty only after a refusal.
        EXPECT_EQ(imported.Checksum().empty(), !c.accepted);
    }
}

// The checksum is hashed piece by piece; a list far longer than one piece
// must hash as its whole rendering does.
// A received list is refused whole when any field of any entry is longer
// than a label or a phone makes one: kept, such a field slows every start.
TEST(ExportedListTest, ImportRefusesAListWithAFieldBeyondTheBound)
{
    // One byte apart, to fix the limit exactly: mcMaxFieldBytes is still accepted, one more is
    // not. The cases point to these strings, so both must outlive the loop.
    const std::string atBound(ExportedList::mcMaxFieldBytes, 'x');
    const std::string beyond(ExportedList::mcMaxFieldBytes + 1, 'x');
    struct Case {
        size_t field;
        const std::string* text;
        bool kept;
    };
    for (const Case& c : {Case{0, &atBound, true}, Case{0, &beyond, false}, Case{1, &beyond, false},
             Case{2, &atBound, true}, Case{2, &beyond, false}, Case{3, &beyond, false}}) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << ", " << c.text->size() << " bytes");
        // In the order name, place number, id, key, which is what the field index of a case refers
        // to. The other three stay short, so only the replaced one can cause a refusal.
        std::array<std::string, 4> fields{"Name", "7", "KWO-1", "00112233445566778899AABBCCDDEEFF"};
        fields[c.field] = *c.text;
        ExportedList list;
        // A valid entry ahead of the tested one shows that the list is refused as a whole: the
        // count must drop to 0, not to 1.
        list.Add(std::make_shared<ExportedData>("Erstes", "1", "KWO-0", "0123456789ABCDEF0123456789ABCDEF"));
        list.Add(std::make_shared<ExportedData>(fields[0], fields[1], fields[2], fields[3]));
        // The export writes the long field without complaint and with a valid checksum, so the
        // refusal comes from the import's length check.
        const std::string text = list.ExportToJson();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(ExportedList::ImportFromJson(text).GetList().size(), c.kept ? 2u : 0u);
    }
}

TEST(ExportedListTest, ChecksumOfALongListIsTheHashOfItsWholeText)
{
    ExportedList list;
    // Quotes that need escaping, two-byte letters and numbers of changing length give entries of
    // unequal size, so the borders between hashed pieces fall at varied points. Place numbers
    // repeat, as in 234 for both 234 and 1234; ids do not.
    for (int i = 0; i < 2000; ++i)
        list.Add(std::make_shared<ExportedData>("Ger\xc3\xa4t \"" + std::to_string(i) + "\"",
            std::to_string(i % 1000), "ID" + std::to_string(i), "00112233445566778899aabbccddeeff"));
    // Builds the array by hand from the single records and hashes it in one call, so the expected
    // value does not come from the code under test. A comma missing or doubled between pieces
    // would change the hash.
    std::string whole = "[";
    for (size_t i = 0; i < list.GetList().size(); ++i) {
        if (i > 0)
            whole += ",";
        whole += platform::JsonSerializer::ToJson(*list.GetList()[i]);
    }
    whole += "]";
    EXPECT_EQ(list.GetChecksum(), platform::Base64Encode(platform::Sha256(whole)));
    const std::string text = list.ExportToJson();
    // The import has to reach the same checksum over the long text, and all 2000 entries must come
    // back in their order.
    EXPECT_EQ(EntriesOf(ExportedList::ImportFromJson(text)), EntriesOf(list));
}

} // namespace
} // namespace kwo
