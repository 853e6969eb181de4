/*
 * Exercises the password rules, the stored password list and the way a correct admin password
 * unlocks the master cipher that user passwords and device fields depend on. One list is created
 * once, kept as text and written into a new store before each test, so a test may change or damage
 * it freely. Control mostly runs from a manager reading that text, through an admin check that
 * installs the process-wide cipher, to user checks or device access. That order matters: until the
 * admin check succeeds, even the right user password is refused. Reopening the store shows what
 * really reached the file.
 */
#include "StoreFixture.h"

#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kwo::test {
namespace {

// Meets the admin rule with eleven characters that include a digit, an upper-case and a lower-case
// letter, so a failed check in these tests is never due to the rule.
constexpr const char* kAdmin = "Werkstatt7x";
// Four characters is the shortest length the user rule accepts.
constexpr const char* kUser = "2580";
// The tests read and replace the record under this key directly, so it must match the key the
// manager saves under.
const std::string kPasswordListKey = "MZ7CGPasswordList";

class PasswordTest : public StoreFixture {
protected:
    // Both passwords are set up once for the suite (four scrypt runs); each
    // test starts from that stored text in its own fresh store.
    static void SetUpTestSuite()
    {
        // The suite set-up runs before any fixture SetUp has opened a file, so it needs a store of
        // its own.
        platform::Prefs::Install(platform::PrefsStore::InMemory());
        Crypt::Dispose();
        {
            PasswordListManager manager;
            // ADMIN has to come first: adding it leaves a master cipher installed, and adding USER
            // is refused without one.
            ASSERT_NE(manager.AddPassword(PasswordType::ADMIN, kAdmin), nullptr);
            ASSERT_NE(manager.AddPassword(PasswordType::USER, kUser), nullptr);
        }
        msStoredList = platform::Prefs::GetString(kPasswordListKey, "");
        Crypt::Dispose();
    }

    void SetUp() override
    {
        // The base set-up must run first because it installs the new file store; text written
        // earlier would land in the store it replaces.
        StoreFixture::SetUp();
        platform::Prefs::SetString(kPasswordListKey, msStoredList);
        // Puts the list into the file itself, so a test that calls OpenStore finds it again.
        ASSERT_TRUE(platform::Prefs::Save());
    }

    static std::string StoredList() { return platform::Prefs::GetString(kPasswordListKey, ""); }

    // Static because the test framework builds a new fixture object for each test, while this text
    // has to outlive them all.
    static inline std::string msStoredList;
};

// Length and all three character classes are required together. "Abcdef1" has every class but only
// seven characters; "Äbcdefg1" fails because Ä does not count as [A-Z], although such characters
// are allowed as extras. A line break spoils a text that otherwise qualifies.
TEST_F(PasswordTest, AdminRule)
{
    const struct {
        const char* password;
        bool ok;
    } cases[] = {
        {"Abcdefg1", true},
        {"1bcdefgH", true},
        {"Abcdefgh", false},
        {"ABCDEFG1", false},
        {"abcdefg1", false},
        {"Abcdef1", false},
        {"", false},
        {"Äbcdefg1", false},
        {"Abcdefg1Ü ,", true},
        {"Ab1\ndefgh", false},
    };
    PasswordListManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(manager.TestPasswordConditions(PasswordType::ADMIN, c.password), c.ok);
    }
    EXPECT_EQ(manager.GetPasswordTypeDescription(PasswordType::ADMIN), "[0-9][A-Z][a-z] Länge > 7");
}

// Two patterns are refused besides short texts. Four ascending digits count only at the start,
// with 0 following 9: "7890x" fails but "x7890" passes. Four equal characters count anywhere:
// "a5555b" fails, while "ab1112" with three passes.
TEST_F(PasswordTest, UserRule)
{
    const struct {
        const char* password;
        bool ok;
    } cases[] = {
        {"2580", true},
        {"9876", true},
        {"258", false},
        {"", false},
        {"0123", false},
        {"12349", false},
        {"7890x", false},
        {"01234", false},
        {"51234", true},
        {"x7890", true},
        {"1111", false},
        {"a5555b", false},
        {"ab1112", true},
        {"zzzz9", false},
        {"aaab", true},
    };
    PasswordListManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(manager.TestPasswordConditions(PasswordType::USER, c.password), c.ok);
    }
    EXPECT_EQ(manager.GetPasswordTypeDescription(PasswordType::USER), "Länge > 3");
}

// A matcher that recurses for each character could exhaust the stack at this length. The only
// capital and the only digit sit deep in the text, so the admin rule cannot be answered from its
// beginning.
TEST_F(PasswordTest, HugePasswordsAreAnswered)
{
    PasswordListManager manager;
    std::string huge(100000, 'a');
    huge[5000] = 'B';
    huge[70000] = '5';
    EXPECT_TRUE(manager.TestPasswordConditions(PasswordType::ADMIN, huge));
    EXPECT_FALSE(manager.TestPasswordConditions(PasswordType::USER, huge)) << "aaaa repeats";
}

TEST_F(PasswordTest, ConstructionFailsWithTheFixedMessage)
{
    const auto& rules = PasswordListManager::PasswordPropertiesDict();
    const struct {
        const char* name;
        PasswordType type;
        // "short1A" has all character classes but seven characters, and "1234" is an ascending
        // start. "2580" satisfies its rule and fails only because the fixture leaves no cipher
        // installed. All three must give the same message.
        const char* password;
    } cases[] = {
        {"breaks the admin rule", PasswordType::ADMIN, "short1A"},
        {"breaks the user rule", PasswordType::USER, "1234"},
        {"user password without master cipher", PasswordType::USER, "2580"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& rule = rules.at(c.type);
        try {
            Password password(
                PasswordTypeName(c.type), c.password, rule.mRegExConditions, rule.mMasterPasswordFlag);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Password invalid.");
        }
    }
}

// Starts with no record at all, so the empty list found after reopening proves that the refused
// add still saved.
TEST_F(PasswordTest, UserPasswordWithoutMasterCipherIsRefusedButSaved)
{
    platform::Prefs::DeleteKey(kPasswordListKey);
    ASSERT_TRUE(platform::Prefs::Save());
    PasswordListManager manager;
    EXPECT_EQ(manager.AddPassword(PasswordType::USER, "2580"), nullptr);
    EXPECT_FALSE(manager.PasswordExists(PasswordType::USER));
    EXPECT_TRUE(manager.List().Passwords().empty());
    OpenStore();
    EXPECT_EQ(StoredList(), R"({"mPrefsKey":"MZ7CGPasswordList","mPasswordList":[]})");
}

TEST_F(PasswordTest, StoredFormHasTheFixedMembersInOrder)
{
    // The ordered variant keeps members as they stand in the text; the plain json type would sort
    // them by name and hide a changed order.
    const auto json = nlohmann::ordered_json::parse(msStoredList);
    std::vector<std::string> top;
    for (const auto& item : json.items())
        top.push_back(item.key());
    EXPECT_EQ(top, (std::vector<std::string>{"mPrefsKey", "mPasswordList"}));
    EXPECT_EQ(json["mPrefsKey"], kPasswordListKey);
    ASSERT_EQ(json["mPasswordList"].size(), 2u);
    for (const auto& entry : json["mPasswordList"]) {
        std::vector<std::string> names;
        for (const auto& item : entry.items())
            names.push_back(item.key());
        EXPECT_EQ(names,
            (std::vector<std::string>{"mPasswordKeyBase64", "mPasswordKeySalt1", "mPasswordKeySalt2",
                "mPasswordId", "mMasterPasswordFlag"}));
        const bool admin = entry["mPasswordId"] == "ADMIN";
        EXPECT_EQ(entry["mMasterPasswordFlag"], admin);
        EXPECT_EQ(entry["mPasswordKeyBase64"].get<std::string>().size(), 64u);
        EXPECT_EQ(entry["mPasswordKeySalt2"].get<std::string>().size(), 28u);
        // Only the admin entry carries the first salt, since only the admin password has a cipher
        // key to derive; the user entry keeps the member with an empty text.
        EXPECT_EQ(entry["mPasswordKeySalt1"].get<std::string>().size(), admin ? 28u : 0u);
    }
    EXPECT_EQ(msStoredList.find(kAdmin), std::string::npos);
    EXPECT_EQ(msStoredList.find(kUser), std::string::npos);
}

TEST_F(PasswordTest, AdminCheckUnlocksAndAWrongOneLeavesTheCipherAsItWas)
{
    PasswordListManager manager;
    auto admin = manager.GetPassword(PasswordType::ADMIN);
    auto user = manager.GetPassword(PasswordType::USER);
    ASSERT_TRUE(admin && user);

    EXPECT_FALSE(user->IsEqual(kUser)) << "the user verifier needs the master cipher";
    EXPECT_FALSE(admin->IsEqual("Werkstatt7y"));
    EXPECT_FALSE(Crypt::IsInitialized()) << "wrong password without a cipher before";

    EXPECT_TRUE(admin->IsEqual(kAdmin));
    EXPECT_TRUE(Crypt::IsInitialized());
    // The second right check reuses the installed cipher instead of deriving.
    const AesManager* installed = Crypt::MasterCipher();
    EXPECT_TRUE(admin->IsEqual(kAdmin));
    EXPECT_EQ(Crypt::MasterCipher(), installed);

    EXPECT_TRUE(user->IsEqual(kUser));
    EXPECT_FALSE(user->IsEqual("2581"));
    EXPECT_FALSE(user->IsEqual(""));
    EXPECT_TRUE(Crypt::IsInitialized()) << "a user check never touches the cipher";

    // A wrong check keeps the session's cipher: the user verifier and
    // every field stay readable.
    EXPECT_FALSE(admin->IsEqual("Werkstatt7y"));
    EXPECT_EQ(Crypt::MasterCipher(), installed) << "wrong password with a cipher before";
    EXPECT_FALSE(admin->IsEqual(""));
    EXPECT_TRUE(user->IsEqual(kUser));
    EXPECT_TRUE(admin->IsEqual(kAdmin));

    Crypt::Dispose();
    EXPECT_TRUE(admin->IsEqual(kAdmin)) << "the same key is derived again from the stored salt";
    EXPECT_TRUE(user->IsEqual(kUser));
}

TEST_F(PasswordTest, NewAdminPasswordIsRefusedWithoutTheCipherTheStoredOneGives)
{
    const struct {
        const char* what;
        bool otherCipher;
    } cases[] = {{"no cipher", false}, {"a cipher of another key", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round ends with the cipher unlocked, so each case has to drop it before
        // setting up its own state.
        Crypt::Dispose();
        platform::Prefs::SetString(kPasswordListKey, msStoredList);
        PasswordListManager passwords;
        if (c.otherCipher) {
            // Crypt accepts this key, so merely asking whether a cipher is initialised would not
            // catch the second case; it has to be the one belonging to the stored admin entry.
            platform::SecretBytes other(32);
            other.data()[0] = 1;
            ASSERT_TRUE(Crypt::Init(std::move(other)));
        }
        EXPECT_EQ(passwords.AddPassword(PasswordType::ADMIN, "Neues1Passwort"), nullptr);
        EXPECT_EQ(StoredList(), msStoredList) << "nothing re-keyed, nothing replaced";
        Crypt::Dispose();
        // The admin check comes first because it installs the cipher that the next two
        // expectations rely on.
        EXPECT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
        EXPECT_TRUE(passwords.GetPassword(PasswordType::USER)->IsEqual(kUser));
        EXPECT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->UnlockedByCurrentCipher());
    }
}

TEST_F(PasswordTest, DamagedVerifierOrSaltNeverMatches)
{
    auto json = nlohmann::ordered_json::parse(msStoredList);
    for (auto& entry : json["mPasswordList"])
        if (entry["mPasswordId"] == "USER") {
            // Four characters replace the usual 64, and "*" is outside the Base64 alphabet, so
            // both the verifier and its salt are unusable.
            entry["mPasswordKeyBase64"] = "AAAA";
            entry["mPasswordKeySalt2"] = "*";
        }
    platform::Prefs::SetString(kPasswordListKey, json.dump());
    PasswordListManager manager;
    // Unlocking first makes sure the refusals below come from the damaged entry and not from a
    // missing cipher.
    ASSERT_TRUE(manager.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
    EXPECT_FALSE(manager.GetPassword(PasswordType::USER)->IsEqual(kUser));
    EXPECT_FALSE(manager.GetPassword(PasswordType::USER)->IsEqual("anything"));
}

TEST_F(PasswordTest, NewAdminPasswordReencryptsEverythingAndSavesIt)
{
    {
        PasswordListManager passwords;
        DeviceListManager devices;
        // Unlocks before devices are added, and also meets the condition for replacing the admin
        // password: the installed cipher must be the one the stored entry gives.
        ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
        devices.AddDevice(std::make_shared<Device>("Merkur", "012", "DEV000000001", std::string(32, 'a')));
        devices.AddDevice(std::make_shared<Device>("Disc", "003", "DEV000000002", std::string(32, 'b')));
        const std::string before = platform::Prefs::GetString("MZ7CGDeviceList", "");

        ASSERT_NE(passwords.AddPassword(PasswordType::ADMIN, "Neues1Passwort"), nullptr);
        // Still two entries: the new admin password replaced the old one instead of joining it.
        EXPECT_EQ(passwords.List().Passwords().size(), 2u);
        EXPECT_NE(platform::Prefs::GetString("MZ7CGDeviceList", ""), before) << "saved under the new key";
        EXPECT_EQ(devices.GetDeviceList()[1]->DeviceName(), "Merkur");
        EXPECT_TRUE(passwords.GetPassword(PasswordType::USER)->IsEqual(kUser));
    }
    // What a restart finds: only the new password opens it, and every
    // field and the user verifier read under the new key.
    Crypt::Dispose();
    OpenStore();
    PasswordListManager passwords;
    DeviceListManager devices;
    // Tried while no cipher is installed, so the answer rests on the reloaded entry alone.
    EXPECT_FALSE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
    ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual("Neues1Passwort"));
    EXPECT_TRUE(passwords.GetPassword(PasswordType::USER)->IsEqual(kUser));
    ASSERT_EQ(devices.GetDeviceList().size(), 2u);
    EXPECT_EQ(devices.GetDeviceList()[0]->DeviceName(), "Disc");
    EXPECT_EQ(devices.GetDeviceList()[1]->AesKey(), std::string(32, 'a'));
}

TEST_F(PasswordTest, WrongCheckOnAnotherAdminObjectLeavesTheStoreReadable)
{
    PasswordListManager passwords;
    DeviceListManager devices;
    ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
    devices.AddDevice(std::make_shared<Device>("Merkur", "012", "DEV000000001", std::string(32, 'a')));
    const std::string stored = platform::Prefs::GetString("MZ7CGDeviceList", "");

    // A second copy of the stored admin entry is another object; checking a
    // wrong password on it must not move the store to a wrong key.
    auto copy = PasswordList::Load(PasswordListManager::mcPasswordListId);
    EXPECT_FALSE(copy->GetPassword("ADMIN")->IsEqual("Werkstatt7y"));
    copy->Dispose();
    EXPECT_EQ(platform::Prefs::GetString("MZ7CGDeviceList", ""), stored);
    // Unchanged text alone would not show that the fields can still be read, so the device name is
    // fetched as well.
    ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
    EXPECT_EQ(devices.GetDeviceList()[0]->DeviceName(), "Merkur");
}

TEST_F(PasswordTest, ListKeepsOneEntryPerIdAndDeletesById)
{
    PasswordListManager manager;
    // Needed before the user password can be replaced, because adding one requires the master
    // cipher.
    ASSERT_TRUE(manager.GetPassword(PasswordType::ADMIN)->IsEqual(kAdmin));
    auto first = manager.AddPassword(PasswordType::USER, "97531");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.List().Passwords().size(), 2u);
    // Compares pointers: the list hands out the very object that AddPassword returned.
    EXPECT_EQ(manager.GetPassword(PasswordType::USER), first);
    EXPECT_EQ(manager.AddPassword(PasswordType::USER, "1234"), nullptr) << "rule broken: the old one stays";
    EXPECT_EQ(manager.GetPassword(PasswordType::USER), first);

    manager.DeleteUserPassword();
    // No save is called here, so the missing user entry after reopening shows that the deletion
    // saved itself.
    OpenStore();
    PasswordListManager reloaded;
    EXPECT_FALSE(reloaded.PasswordExists(PasswordType::USER));
    EXPECT_TRUE(reloaded.PasswordExists(PasswordType::ADMIN));

    reloaded.DeletePasswordList();
    // Deleting the list leaves a record with no entries; the key itself stays in the store.
    EXPECT_EQ(StoredList(), R"({"mPrefsKey":"MZ7CGPasswordList","mPasswordList":[]})");
}

} // namespace
} // namespace kwo::test
