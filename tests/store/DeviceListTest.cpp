/*
 * Tests device records, the list that holds them and the manager that loads and saves it through
 * platform::Prefs. Records encrypt their fields under Crypt's process-wide key, so a key must be
 * installed before one is made or read, and records in a list are registered with Crypt to be
 * encrypted again when that key changes. A manager reads the stored list when it is constructed
 * and saves after its changes. Reopening the store and building a new manager therefore stands for
 * a restart of the app, and tests that need one follow that order.
 */
#include "StoreFixture.h"

#include "store/DeviceListManager.h"
#include "store/PlaceNrCollator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <functional>

namespace kwo::test {
namespace {

// The settings key of the list, which the stored JSON repeats as mPrefsKey. It is spelled out
// here, so a changed key in the store code fails these tests.
const std::string kDeviceListKey = "MZ7CGDeviceList";

// The default key serves tests in which its value doesn't matter.
std::shared_ptr<Device> MakeDevice(const std::string& name, const std::string& place, const std::string& id,
    const std::string& key = "00112233445566778899aabbccddeeff")
{
    return std::make_shared<Device>(name, place, id, key);
}

std::vector<std::string> PlaceNrs(const std::vector<std::shared_ptr<Device>>& list)
{
    std::vector<std::string> out;
    for (const auto& d : list)
        out.push_back(d->PlaceNr());
    return out;
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<Device>>& list)
{
    std::vector<std::string> out;
    for (const auto& d : list)
        out.push_back(d->DeviceName());
    return out;
}

// Needs ordered_json, which keeps members in the order of the text; plain nlohmann::json would
// sort them by name and hide a changed order.
std::vector<std::string> MemberNames(const nlohmann::ordered_json& object)
{
    std::vector<std::string> names;
    for (const auto& item : object.items())
        names.push_back(item.key());
    return names;
}

// Each entry is name, place number and id, in that order. The result is a complete export with a
// matching checksum, made without a manager and so without touching the stored list.
std::string ExportedListJson(const std::vector<std::array<std::string, 3>>& entries)
{
    ExportedList list;
    for (const auto& e : entries)
        list.Add(std::make_shared<ExportedData>(e[0], e[1], e[2], "00112233445566778899aabbccddeeff"));
    return list.ExportToJson();
}

class DeviceListTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The number selects the test key: InstallMasterKey(n) and KeyOf(n) stand for the same
        // one, which lets a test change to KeyOf(61) and later reopen the data with
        // InstallMasterKey(61).
        InstallMasterKey(21);
    }
};

TEST_F(DeviceListTest, FieldsAreStoredEncryptedBehindTheMarker)
{
    Device device("  Merkur Disc \t", " 007 ", "DEV000000001", "00112233445566778899aabbccddeeff");
    EXPECT_EQ(device.DeviceName(), "Merkur Disc") << "trimmed at both ends";
    EXPECT_EQ(device.PlaceNr(), "007");
    EXPECT_EQ(
        Crypt::AesDecrypt(device.EncryptedDeviceName()), std::string(Device::mcCheckString) + "Merkur Disc");

    // Only the marker is encrypted here, so an empty value can still be told from a field that
    // failed to decrypt at the level of the stored text.
    device.SetDeviceName("");
    EXPECT_FALSE(device.EncryptedDeviceName().empty()) << "an empty value still carries the marker";
    EXPECT_EQ(device.DeviceName(), "");

    // The blanks take three and two bytes in UTF-8, so trimming has to work on whole characters. Ä
    // starts with a byte outside ASCII too and must come through unharmed.
    device.SetDeviceName("\xE3\x80\x80Ärger\xC2\xA0"); // ideographic and no-break space
    EXPECT_EQ(device.DeviceName(), "Ärger");

    // A field encrypted without the marker (or under another key) reads "".
    Device copy;
    ASSERT_TRUE(platform::JsonSerializer::FromJsonOverwrite(
        nlohmann::json{{"mEncryptedDeviceName", Crypt::AesEncrypt("no marker here")}}.dump(), copy));
    EXPECT_EQ(copy.DeviceName(), "");

    // With the cipher gone a stored field reads as empty, and setting one replaces its old
    // encrypted text with nothing instead of keeping plain text.
    Crypt::Dispose();
    EXPECT_EQ(device.PlaceNr(), "");
    device.SetPlaceNr("009");
    EXPECT_EQ(device.EncryptedPlaceNr(), "") << "no cipher, nothing stored";
}

// A record keeps its four encrypted texts side by side, in the record when
// they fit and in a block of their own when not: every field reads back
// whatever the lengths around it, through changes, a reload and a key change.
TEST_F(DeviceListTest, FieldsOfAnyLengthReadBackThroughChangesReloadsAndKeyChanges)
{
    const std::string longName(300, 'N');
    const std::string longKey(96, 'a');
    struct Case {
        std::string name, place, id, key;
    };
    // The cases put the long text in different positions: none, the first field, the last field,
    // and four empty values, which still store their markers.
    const std::vector<Case> cases = {
        {"Merkur", "012", "DEV000000001", "00112233445566778899aabbccddeeff"},
        {longName, "013", "DEV000000002", "00112233445566778899aabbccddeeff"},
        {"Disc", "014", "DEV000000003", longKey},
        {"", "", "", ""},
    };
    // Checks all four fields each time, because a wrong offset for one of them would show up in
    // its neighbours.
    auto expectFields = [](const Device& d, const Case& c, const std::string& when) {
        EXPECT_EQ(d.DeviceName(), c.name) << when;
        EXPECT_EQ(d.PlaceNr(), c.place) << when;
        EXPECT_EQ(d.DeviceId(), c.id) << when;
        EXPECT_EQ(d.AesKey(), c.key) << when;
    };
    {
        DeviceListManager manager;
        for (const auto& c : cases) {
            auto device = MakeDevice(c.name, c.place, c.id, c.key);
            expectFields(*device, c, "made: " + c.id);
            // Growing one field past the room in the record and shrinking
            // it back leaves the others as they were.
            device->SetPlaceNr(longName);
            EXPECT_EQ(device->PlaceNr(), longName);
            EXPECT_EQ(device->DeviceName(), c.name);
            EXPECT_EQ(device->AesKey(), c.key);
            device->SetPlaceNr(c.place);
            expectFields(*device, c, "changed back: " + c.id);
            manager.AddDevice(device);
        }
        // The manager must still be alive here: its registered records are encrypted again under
        // the new key and the list is saved, which the reload below depends on.
        ASSERT_TRUE(Crypt::ChangeKey(KeyOf(61)));
    }
    // A restart in the order the app needs: drop the old key, reopen the store, install the new
    // key, and only then build the manager that reads the records.
    Crypt::Dispose();
    OpenStore();
    InstallMasterKey(61);
    DeviceListManager reloaded;
    ASSERT_EQ(reloaded.GetDeviceList().size(), cases.size());
    for (const auto& c : cases) {
        const auto& list = reloaded.GetDeviceList();
        // Looks records up by id because the list is ordered by place number, not by the order of
        // the cases. The case with the empty id works too, as it is the only one.
        const auto found
            = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d->DeviceId() == c.id; });
        ASSERT_NE(found, list.end()) << c.id;
        expectFields(**found, c, "reloaded: " + c.id);
    }

    // Reading a text with one member changes that field only.
    Device device(longName, "015", "DEV000000004", longKey);
    // The inner braces make an object with one member, so the other three fields are absent from
    // the text and must keep their values, the two long ones included.
    ASSERT_TRUE(platform::JsonSerializer::FromJsonOverwrite(
        nlohmann::json{{"mEncryptedPlaceNr", Crypt::AesEncrypt(std::string(Device::mcCheckString) + "016")}}
            .dump(),
        device));
    expectFields(device, {longName, "016", "DEV000000004", longKey}, "one member read");
}

TEST_F(DeviceListTest, StoredJsonHasTheFixedMembersInOrder)
{
    DeviceListManager manager;
    manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    const auto json = nlohmann::ordered_json::parse(platform::Prefs::GetString(kDeviceListKey, ""));
    EXPECT_EQ(MemberNames(json), (std::vector<std::string>{"mPrefsKey", "mDeviceList"}));
    EXPECT_EQ(json["mPrefsKey"], kDeviceListKey);
    ASSERT_EQ(json["mDeviceList"].size(), 1u);
    EXPECT_EQ(MemberNames(json["mDeviceList"][0]),
        (std::vector<std::string>{
            "mEncryptedDeviceName", "mEncryptedPlaceNr", "mEncryptedDeviceId", "mEncryptedAesKey"}));
    // The name must not appear in plain text anywhere in the stored value.
    EXPECT_EQ(platform::Prefs::GetString(kDeviceListKey, "").find("Merkur"), std::string::npos);
}

TEST_F(DeviceListTest, PlaceNumbersSortAsText)
{
    DeviceListManager manager;
    for (const char* place : {"10", "2", "100", "09", "1"})
        manager.AddDevice(MakeDevice(std::string("Gerät ") + place, place, std::string("ID") + place));
    // Text order compares character by character: "10" comes before "2" because '1' is less than
    // '2', and "09" comes first because of its leading zero.
    EXPECT_EQ(PlaceNrs(manager.GetDeviceList()), (std::vector<std::string>{"09", "1", "10", "100", "2"}));
}

// The collator's order of the given place numbers, as the list must hold them.
std::vector<std::string> CollatedOrder(std::vector<std::string> places)
{
    // The expected order comes from PlaceNrCollator itself, so tests using this check that the
    // list agrees with the collator, not that the collator's rule is right.
    std::sort(places.begin(), places.end(),
        [](const std::string& a, const std::string& b) { return PlaceNrCollator::Compare(a, b) < 0; });
    return places;
}

TEST_F(DeviceListTest, EveryWayInKeepsThePlaceOrder)
{
    // Digits only, then letters and umlauts among them, with blanks around
    // some imported place numbers (stored and compared trimmed).
    const std::vector<std::string> places = {"10", "2", "100", "Ä1", "a3", "09", "B", "z", "1"};
    const struct {
        const char* what;
        size_t singles; // added one by one first; the rest come in one import
    } cases[] = {{"all single", places.size()}, {"all imported", 0}, {"half and half", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceListManager manager;
        // A new manager loads what the case before it saved, so the list is emptied first.
        manager.DeleteDeviceList();
        for (size_t i = 0; i < c.singles; ++i)
            manager.AddDevice(MakeDevice("G" + places[i], places[i], "ID" + places[i]));
        std::vector<std::array<std::string, 3>> rest;
        // Every imported place number gets a blank at the end, and those at odd positions one in
        // front as well: position 4 gives "a3 " and position 5 gives " 09 ".
        for (size_t i = c.singles; i < places.size(); ++i)
            rest.push_back({"G" + places[i], (i % 2 ? " " : "") + places[i] + " ", "ID" + places[i]});
        // With all devices added singly nothing is left to import, and importing an empty list
        // returns false.
        if (!rest.empty()) {
            ASSERT_TRUE(manager.ImportDeviceListFromJson(ExportedListJson(rest)));
        }
        EXPECT_EQ(PlaceNrs(manager.GetDeviceList()), CollatedOrder(places));
    }
}

TEST_F(DeviceListTest, ListStoredOutOfOrderIsSortedByItsFirstChange)
{
    std::string stored;
    {
        DeviceListManager manager;
        for (const char* place : {"3", "1", "2"})
            manager.AddDevice(MakeDevice(std::string("G") + place, place, std::string("ID") + place));
        auto json = nlohmann::ordered_json::parse(platform::Prefs::GetString(kDeviceListKey, ""));
        // Turns the saved order 1, 2, 3 into 3, 2, 1. The encrypted texts move along unchanged and
        // stay readable, since the key is the same throughout the test.
        std::reverse(json["mDeviceList"].begin(), json["mDeviceList"].end());
        stored = json.dump();
    }
    const struct {
        const char* what;
        std::function<void(DeviceListManager&)> change;
    } cases[] = {
        {"one device", [](DeviceListManager& m) { m.AddDevice(MakeDevice("G0", "0", "ID0")); }},
        {"an import",
            [](DeviceListManager& m) {
                ASSERT_TRUE(m.ImportDeviceListFromJson(ExportedListJson({{"G0", "0", "ID0"}})));
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Prefs::SetString(kDeviceListKey, stored);
        DeviceListManager manager;
        // Loading keeps the stored order; sorting waits for the first change.
        ASSERT_EQ(PlaceNrs(manager.GetDeviceList()), (std::vector<std::string>{"3", "2", "1"}));
        c.change(manager);
        EXPECT_EQ(PlaceNrs(manager.GetDeviceList()), (std::vector<std::string>{"0", "1", "2", "3"}));
        // A second add checks that the list, now in order, stays so: "25" goes between "2" and "3"
        // as text.
        manager.AddDevice(MakeDevice("G25", "25", "ID25"));
        EXPECT_EQ(PlaceNrs(manager.GetDeviceList()), (std::vector<std::string>{"0", "1", "2", "25", "3"}));
    }
}

TEST_F(DeviceListTest, SameIdReplacesAndSameObjectChangesNothing)
{
    DeviceListManager manager;
    auto first = MakeDevice("Alt", "005", "DEV000000001");
    manager.AddDevice(first);
    manager.AddDevice(MakeDevice("Other", "001", "DEV000000002"));
    // Has the id of the first record, so it takes that record's place in the list and is sorted by
    // its own number: "001" Other, then "009" Neu.
    manager.AddDevice(MakeDevice("Neu", "009", "DEV000000001"));
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"Other", "Neu"}));
    EXPECT_FALSE(first->AddedCryptChangeCallbackFlag()) << "the replaced record left Crypt's list";

    // Changing a place number in place and adding the same object again
    // must not re-sort: the list stays as it was.
    auto other = manager.GetDeviceList()[0];
    // The list holds this very object, so the change shows in it at once while its position stays
    // the same.
    other->SetPlaceNr("999");
    manager.AddDevice(other);
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"Other", "Neu"}));
    EXPECT_EQ(manager.GetDeviceList().size(), 2u);

    // The editor's way: the changed record moves to its place, and the
    // stored list keeps that order.
    manager.UpdateDevice(other);
    // With "999" the record now belongs behind "009", so the two swap places.
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"Neu", "Other"}));
    EXPECT_EQ(manager.GetDeviceList().size(), 2u);
    // Moving the record must not cost it its registration, or a later key change would leave it
    // under the old key.
    EXPECT_TRUE(other->AddedCryptChangeCallbackFlag());
    DeviceListManager reloaded;
    EXPECT_EQ(Names(reloaded.GetDeviceList()), (std::vector<std::string>{"Neu", "Other"}));
}

TEST_F(DeviceListTest, RecordsWithoutReadableIdsCountAsOneId)
{
    DeviceListManager manager;
    manager.AddDevice(MakeDevice("A", "1", ""));
    // An empty id is compared like any other, so B replaces A instead of standing beside it.
    manager.AddDevice(MakeDevice("B", "2", ""));
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"B"}));

    // C has an empty id and replaces B, while D has an id of its own and is added.
    const std::string exported = ExportedListJson({{"C", "3", ""}, {"D", "4", "X1"}});
    ASSERT_TRUE(manager.ImportDeviceListFromJson(exported));
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"C", "D"}));
}

TEST_F(DeviceListTest, ExportCarriesPlainValuesAndAChecksumOfTheList)
{
    DeviceListManager manager;
    manager.AddDevice(MakeDevice(" Merkur ", "012", "DEV000000001", "AA112233445566778899aabbccddeeff"));
    manager.AddDevice(MakeDevice("Disc \"7\"", "003", "DEV000000002"));
    const std::string text = manager.ExportDeviceListToJson();

    // The entries follow the place order, "003" before "012", not the order of adding. The name is
    // exported trimmed and its quotes are escaped.
    const std::string list
        = R"([{"mDn":"Disc \"7\"","mPnr":"003","mDid":"DEV000000002","mKey":"00112233445566778899aabbccddeeff"},)"
          R"({"mDn":"Merkur","mPnr":"012","mDid":"DEV000000001","mKey":"AA112233445566778899aabbccddeeff"}])";
    // The checksum covers the exact text of the mList array, brackets included, so any change in
    // how that array is written also changes mCs.
    EXPECT_EQ(text, R"({"mList":)" + list + R"(,"mCs":")" + Crypt::GetTextHashBase64(list) + R"("})");

    // An id that matches no device is skipped and does not make the export fail.
    const std::string selected
        = manager.ExportDeviceListToJson(std::vector<std::string>{"DEV000000001", "nope"});
    const auto json = nlohmann::json::parse(selected);
    ASSERT_EQ(json["mList"].size(), 1u);
    EXPECT_EQ(json["mList"][0]["mDn"], "Merkur");
}

TEST_F(DeviceListTest, EmptySelectionExportsAnEmptyListThatImportsNothing)
{
    DeviceListManager manager;
    manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    const std::string text = manager.ExportDeviceListToJson(std::vector<std::string>{"unknown"});
    EXPECT_EQ(text, R"({"mList":[],"mCs":")" + Crypt::GetTextHashBase64("[]") + R"("})");

    const std::string stored = platform::Prefs::GetString(kDeviceListKey, "");
    // The checksum of this text is valid; the import returns false because there is nothing to
    // take over, and the store stays as it was.
    EXPECT_FALSE(manager.ImportDeviceListFromJson(text));
    EXPECT_EQ(platform::Prefs::GetString(kDeviceListKey, ""), stored);
    EXPECT_EQ(manager.GetDeviceList().size(), 1u);
}

TEST_F(DeviceListTest, ImportToAnotherPhoneReplacesKnownIds)
{
    std::string exported;
    {
        DeviceListManager sender;
        sender.AddDevice(MakeDevice("Merkur", "012", "DEV000000001", "11112233445566778899aabbccddeeff"));
        sender.AddDevice(MakeDevice("Disc", "003", "DEV000000002", "22112233445566778899aabbccddeeff"));
        exported = sender.ExportDeviceListToJson();
        // Sender and receiver share one settings store in this test, so the sender's list has to
        // go or the receiver would load it.
        sender.DeleteDeviceList();
    }
    // The receiving phone: its own store key, one device that is also sent.
    InstallMasterKey(99);
    DeviceListManager receiver;
    receiver.AddDevice(MakeDevice("Altes Merkur", "050", "DEV000000001"));
    receiver.AddDevice(MakeDevice("Eigenes", "001", "DEV000000009"));
    ASSERT_TRUE(receiver.ImportDeviceListFromJson(exported));

    const auto& list = receiver.GetDeviceList();
    // The sent Merkur with "012" replaces Altes Merkur with "050" because the ids match. Sorted by
    // place the list is then "001", "003", "012".
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Eigenes", "Disc", "Merkur"}));
    EXPECT_EQ(list[2]->AesKey(), "11112233445566778899aabbccddeeff");
    EXPECT_EQ(list[1]->PlaceNr(), "003");
    for (const auto& d : list)
        EXPECT_TRUE(d->AddedCryptChangeCallbackFlag());

    // What was saved reads back the same after a restart.
    OpenStore();
    DeviceListManager reloaded;
    EXPECT_EQ(Names(reloaded.GetDeviceList()), (std::vector<std::string>{"Eigenes", "Disc", "Merkur"}));
}

TEST_F(DeviceListTest, LaterDuplicateInsideAnImportWins)
{
    DeviceListManager manager;
    const std::string text
        = ExportedListJson({{"Erster", "001", "DUP"}, {"Anderer", "002", "X"}, {"Zweiter", "003", "DUP"}});
    ASSERT_TRUE(manager.ImportDeviceListFromJson(text));
    // The first DUP entry, Erster, is dropped for the later Zweiter, which sorts behind Anderer as
    // "003".
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"Anderer", "Zweiter"}));
}

TEST_F(DeviceListTest, DamagedOrForgedImportsChangeNothing)
{
    DeviceListManager manager;
    manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    const std::string stored = platform::Prefs::GetString(kDeviceListKey, "");
    std::string good = ExportedListJson({{"Neu", "001", "DEV000000005"}});

    std::string forged = good;
    // Changes the list text but leaves mCs as it was, so the two no longer match.
    forged.replace(forged.find("Neu"), 3, "Bad");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"checksum does not match", forged},
        {"no checksum", R"({"mList":[{"mDn":"a","mPnr":"1","mDid":"x","mKey":"k"}]})"},
        {"cut off", good.substr(0, good.size() / 2)},
        {"not json", "kwodtmmz7 garbage"},
        {"wrong types", R"({"mList":"x","mCs":1})"},
        {"null entry", R"({"mList":[null],"mCs":")" + Crypt::GetTextHashBase64("[null]") + R"("})"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(manager.ImportDeviceListFromJson(c.text));
        EXPECT_EQ(platform::Prefs::GetString(kDeviceListKey, ""), stored);
    }
    // The untouched text still imports, which shows that the refusals came from the damage and not
    // from the state of the manager.
    EXPECT_TRUE(manager.ImportDeviceListFromJson(good));
    EXPECT_EQ(manager.GetDeviceList().size(), 2u);
}

TEST_F(DeviceListTest, DamagedStoredListLoadsEmptyAndSurvivesUntilTheNextSave)
{
    const std::string damaged = R"({"mPrefsKey":"MZ7CGDeviceList","mDeviceList":[{"mEncryptedDev)";
    platform::Prefs::SetString(kDeviceListKey, damaged);
    // Saved before reopening, so that the damaged text is what the new store reads.
    ASSERT_TRUE(platform::Prefs::Save());
    OpenStore();
    {
        DeviceListManager manager;
        EXPECT_TRUE(manager.GetDeviceList().empty());
        // The key must be set even after a failed load, because the next save writes under it.
        EXPECT_EQ(manager.List().mPrefsKey, kDeviceListKey);
    }
    OpenStore();
    EXPECT_EQ(platform::Prefs::GetString(kDeviceListKey, ""), damaged) << "loading alone writes nothing";

    DeviceListManager manager;
    manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    OpenStore();
    // The opening "[{" shows that a list with at least one record has replaced the damaged text.
    EXPECT_NE(platform::Prefs::GetString(kDeviceListKey, "").find(R"("mDeviceList":[{)"), std::string::npos);
}

TEST_F(DeviceListTest, StoredKeyInsideTheTextCannotRedirectSaves)
{
    // The stored text carries a different mPrefsKey from the key it lies under. The manager has to
    // go on saving under its own key, or the new device would be missing here.
    platform::Prefs::SetString(kDeviceListKey, R"({"mPrefsKey":"","mDeviceList":[]})");
    DeviceListManager manager;
    manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    EXPECT_NE(platform::Prefs::GetString(kDeviceListKey, "").find("mEncryptedDeviceName"), std::string::npos);
}

TEST_F(DeviceListTest, ConstructedListIsNeverSavedAndDeleteRemovesTheKey)
{
    // A list made directly, not loaded by a manager, writes nothing when saved.
    DeviceList temporary;
    temporary.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    temporary.Save();
    EXPECT_FALSE(platform::Prefs::HasKey(kDeviceListKey));

    {
        DeviceListManager manager;
        manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
        ASSERT_TRUE(platform::Prefs::HasKey(kDeviceListKey));
        // DeleteAll removes the settings key but not the records in memory, unlike
        // DeleteDeviceList, which empties the list and stores it empty.
        manager.DeleteAll();
        EXPECT_EQ(manager.GetDeviceList().size(), 1u) << "the loaded list stays in memory";
    }
    OpenStore();
    EXPECT_FALSE(platform::Prefs::HasKey(kDeviceListKey));
}

TEST_F(DeviceListTest, KeyChangeReencryptsEveryDeviceAndSavesTheList)
{
    DeviceListManager manager;
    manager.AddDevice(MakeDevice("Merkur", "012", "DEV000000001"));
    manager.AddDevice(MakeDevice("Disc", "003", "DEV000000002"));
    auto removed = MakeDevice("Weg", "004", "DEV000000003");
    manager.AddDevice(removed);
    manager.RemoveDevice(removed);
    // Keeps a copy of the encrypted text from before the key change, to compare with afterwards.
    const std::string removedName(removed->EncryptedDeviceName());

    ASSERT_TRUE(Crypt::ChangeKey(KeyOf(60)));
    EXPECT_EQ(Names(manager.GetDeviceList()), (std::vector<std::string>{"Disc", "Merkur"}));
    EXPECT_EQ(removed->EncryptedDeviceName(), removedName) << "a removed record is no longer re-encrypted";

    // The saved list opens under the new key only.
    Crypt::Dispose();
    OpenStore();
    InstallMasterKey(60);
    DeviceListManager reloaded;
    EXPECT_EQ(Names(reloaded.GetDeviceList()), (std::vector<std::string>{"Disc", "Merkur"}));
    EXPECT_EQ(reloaded.GetDeviceList()[1]->DeviceId(), "DEV000000001");
}

TEST_F(DeviceListTest, ClearAndDisposeUnregisterEveryRecord)
{
    // Counts are taken relative to this number, so entries registered before the test don't
    // matter.
    const size_t base = Crypt::KeyChangeCallbackCount();
    {
        // A dropped import result takes its records' entries with it, and a
        // record still held elsewhere stays registered.
        auto imported = DeviceList::ImportFromJson(ExportedListJson({{"A", "1", "X1"}, {"B", "2", "X2"}}));
        ASSERT_EQ(imported->GetDeviceList().size(), 2u);
        auto kept = imported->GetDeviceList()[0];
        EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base + 2);
        // Drops the list and with it the record for X2. The record for X1 is still owned by kept,
        // so one entry remains until the block ends.
        imported.reset();
        EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base + 1);
        EXPECT_TRUE(kept->AddedCryptChangeCallbackFlag());
    }
    EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base);
    {
        DeviceListManager manager;
        for (int i = 0; i < 20; ++i)
            manager.AddDevice(MakeDevice("G", std::to_string(i), "ID" + std::to_string(i)));
        EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base + 20);
        manager.DeleteDeviceList();
        EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base);
        EXPECT_EQ(platform::Prefs::GetString(kDeviceListKey, ""),
            R"({"mPrefsKey":"MZ7CGDeviceList","mDeviceList":[]})");
        // Leaves one registered record in the manager, so the next count shows that destroying the
        // manager unregisters it.
        manager.AddDevice(MakeDevice("G", "1", "ID1"));
    }
    EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base);
    // A key change after the manager is gone must not reach freed records.
    EXPECT_TRUE(Crypt::ChangeKey(KeyOf(61)));
}

} // namespace
} // namespace kwo::test
