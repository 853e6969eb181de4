/*
 * Covers the simplified login, which keeps a password encrypted in the settings store under a key
 * derived from a passphrase and a salt. Those two come from built-in defaults or from an
 * installation file, and are held in settings shared by the whole process. Changing them makes an
 * existing entry unreadable, so the tests load or install settings first and then set or read the
 * password. An unusable file switches the feature off without touching the entry.
 */
#include "StoreFixture.h"

#include "platform/crypto/Base64.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"
#include "store/SimplifiedLogin.h"
#include "store/SimplifiedLoginSettings.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <fstream>
#include <functional>

namespace kwo::test {
namespace {

class SimplifiedLoginTest : public StoreFixture {
protected:
    void TearDown() override
    {
        // The settings outlive a test, so a salt or an unavailable state left here would reach the
        // next one.
        SimplifiedLoginSettings::Install(SimplifiedLoginSettings());
        StoreFixture::TearDown();
    }
};

TEST_F(SimplifiedLoginTest, RoundTripAndReset)
{
    EXPECT_FALSE(SimplifiedLogin::IsPassword());
    EXPECT_TRUE(SimplifiedLogin::GetPassword().empty());

    ASSERT_TRUE(SimplifiedLogin::SetPassword("Werkstatt7xÄ"));
    EXPECT_TRUE(SimplifiedLogin::IsPassword());
    // Reopening makes the next read come from the file. The non-ASCII letter shows that UTF-8 text
    // survives the round trip.
    OpenStore();
    EXPECT_EQ(SimplifiedLogin::GetPassword().View(), "Werkstatt7xÄ");

    {
        // The data wipe clears both lists; the simplified entry stays.
        PasswordListManager passwords;
        DeviceListManager devices;
        devices.DeleteDeviceList();
        passwords.DeletePasswordList();
    }
    EXPECT_TRUE(SimplifiedLogin::IsPassword());

    SimplifiedLogin::ResetPassword();
    OpenStore();
    EXPECT_FALSE(SimplifiedLogin::IsPassword());
    EXPECT_TRUE(SimplifiedLogin::GetPassword().empty());
}

TEST_F(SimplifiedLoginTest, StoredValueIsAes256OfThePasswordUnderTheDefaultSettings)
{
    ASSERT_TRUE(SimplifiedLogin::SetPassword("Werkstatt7x"));
    // Reads the raw entry past SimplifiedLogin, so the steps below check the stored format
    // independently of the code that wrote it.
    const std::string stored = platform::Prefs::GetString(SimplifiedLogin::SimplifiedLoginKey, "");
    EXPECT_EQ(stored.find("Werkstatt"), std::string::npos);

    // The whole 32-byte scrypt output is the key (AES-256), zero IV, PKCS#7.
    const std::string passphrase = "qwernmkl57264,zäpyht3vbcnmvqwertzhgtklx";
    // Counts bytes, not characters: the text has 39 characters, and "ä" takes two bytes in UTF-8.
    // The source file must therefore stay UTF-8.
    ASSERT_EQ(passphrase.size(), 40u);
    const auto salt = platform::Base64Decode("plokijuhzgtfRQ7t");
    // 16 Base64 characters without padding give 16 / 4 * 3 = 12 bytes.
    ASSERT_EQ(salt->size(), 12u);
    uint8_t key[32];
    // The low-level form takes the scrypt parameters directly: N = 16384, r = 8, p = 1. Changing
    // one of them gives a different key and makes existing entries unreadable.
    ASSERT_EQ(crypto_pwhash_scryptsalsa208sha256_ll(reinterpret_cast<const uint8_t*>(passphrase.data()),
                  passphrase.size(), salt->data(), salt->size(), 16384, 8, 1, key, sizeof key),
        0);
    const auto cipher = platform::Base64Decode(stored);
    ASSERT_TRUE(cipher.has_value());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    // One extra block of room, since OpenSSL may write up to a block more than the input of an
    // update call.
    std::vector<uint8_t> plain(cipher->size() + 16);
    int length = 0;
    int tail = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, plain.data(), &length, cipher->data(), static_cast<int>(cipher->size()));
    // Returns 1 only if the padding is valid, which a wrong key or mode would most likely break.
    ASSERT_EQ(EVP_DecryptFinal_ex(ctx, plain.data() + length, &tail), 1);
    EVP_CIPHER_CTX_free(ctx);
    // The two lengths together exclude the padding, so the comparison sees just the password
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()), static_cast<size_t>(length + tail)),
        "Werkstatt7x");
}

TEST_F(SimplifiedLoginTest, OtherInstallationSettingsCannotReadTheEntry)
{
    ASSERT_TRUE(SimplifiedLogin::SetPassword("Werkstatt7x"));
    {
        std::ofstream file(mFolder / "simplified-login.json");
        file << R"({"Password":"eine andere Passphrase, 39 Zeichen lang","Salt":"AAAAAAAAAAAAAAAA"})";
    }
    ASSERT_TRUE(SimplifiedLoginSettings::LoadInstallation(mFolder));
    EXPECT_EQ(SimplifiedLoginSettings::Current().Salt(), "AAAAAAAAAAAAAAAA");
    // The entry was written under the default key; with the new settings it reads as empty instead
    // of giving wrong text.
    EXPECT_TRUE(SimplifiedLogin::GetPassword().empty());

    // Setting the password again replaces the unreadable entry with one under the current key.
    ASSERT_TRUE(SimplifiedLogin::SetPassword("Werkstatt7x"));
    EXPECT_EQ(SimplifiedLogin::GetPassword().View(), "Werkstatt7x");
}

TEST_F(SimplifiedLoginTest, InstallationFileChoices)
{
    // A file may give the salt alone. For a refused file the current salt is still the default, so
    // IsAvailable, not the salt, tells a caller that the settings must not be used.
    const struct {
        const char* name;
        const char* text;
        bool ok;
        const char* salt;
    } cases[] = {
        {"salt only", R"({"Salt":"BBBBBBBBBBBBBBBB"})", true, "BBBBBBBBBBBBBBBB"},
        {"not json", "Salt=BBBB", false, "plokijuhzgtfRQ7t"},
        {"wrong type", R"({"Password":7})", false, "plokijuhzgtfRQ7t"},
        {"empty salt", R"({"Salt":""})", false, "plokijuhzgtfRQ7t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the salt and the unavailable state of the previous case.
        SimplifiedLoginSettings::Install(SimplifiedLoginSettings());
        {
            // The block closes the stream, which flushes the text before the file is loaded.
            std::ofstream file(mFolder / "simplified-login.json");
            file << c.text;
        }
        EXPECT_EQ(SimplifiedLoginSettings::LoadInstallation(mFolder), c.ok);
        EXPECT_EQ(SimplifiedLoginSettings::IsAvailable(), c.ok);
        EXPECT_EQ(SimplifiedLoginSettings::Current().Salt(), c.salt);
    }
    std::filesystem::remove(mFolder / "simplified-login.json");
    SimplifiedLoginSettings::Install(SimplifiedLoginSettings());
    EXPECT_TRUE(SimplifiedLoginSettings::LoadInstallation(mFolder)) << "no file: the defaults";
    EXPECT_EQ(SimplifiedLoginSettings::Current().Password(), SimplifiedLoginSettings::mcDefaultPassword);
}

// A file that is there but unusable must never mean "use the published
// defaults": the administrator password would then be kept under a key
// anyone can derive. The simplified login is off until the file is fixed.
TEST_F(SimplifiedLoginTest, UnusableInstallationFileMakesTheSimplifiedLoginUnavailable)
{
    namespace fs = std::filesystem;
    const fs::path file = mFolder / "simplified-login.json";
    const fs::path elsewhere = mFolder / "elsewhere.json";
    // Valid content, so the link case below is refused for being a link.
    std::ofstream(elsewhere) << R"({"Salt":"BBBBBBBBBBBBBBBB"})";
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"damaged", [&] { std::ofstream(file) << R"({"Salt": "BBBB)"; }},
        {"a symbolic link", [&] { fs::create_symlink(elsewhere, file); }},
        {"a folder", [&] { fs::create_directory(file); }},
        {"far too large",
            [&] { std::ofstream(file) << R"({"Salt":")" << std::string(8000, 'A') << R"("})"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the feature available again after the previous case; otherwise SetPassword on the
        // next line would fail.
        SimplifiedLoginSettings::Install(SimplifiedLoginSettings());
        ASSERT_TRUE(SimplifiedLogin::SetPassword("Werkstatt7x"));
        c.make();
        EXPECT_FALSE(SimplifiedLoginSettings::LoadInstallation(mFolder));
        EXPECT_FALSE(SimplifiedLoginSettings::IsAvailable());
        EXPECT_FALSE(SimplifiedLogin::IsPassword()) << "the login page must not log in by itself";
        EXPECT_TRUE(SimplifiedLogin::GetPassword().empty());
        // Takes the raw text because GetPassword is empty now; the refused SetPassword must leave
        // this entry in place.
        const std::string before = platform::Prefs::GetString(SimplifiedLogin::SimplifiedLoginKey, "");
        EXPECT_FALSE(SimplifiedLogin::SetPassword("Werkstatt8x"));
        EXPECT_EQ(platform::Prefs::GetString(SimplifiedLogin::SimplifiedLoginKey, ""), before);
        // Also removes the folder case; for the link it removes the link and not its target.
        fs::remove_all(file);
    }
    // Fixed (here: removed), the file gives the defaults and the entry back.
    EXPECT_TRUE(SimplifiedLoginSettings::LoadInstallation(mFolder));
    EXPECT_EQ(SimplifiedLogin::GetPassword().View(), "Werkstatt7x");
}

TEST_F(SimplifiedLoginTest, InstallationFileOthersCanReadIsMadePrivate)
{
    const auto file = mFolder / "simplified-login.json";
    std::ofstream(file) << R"({"Salt":"BBBBBBBBBBBBBBBB"})";
    // Mode 0644 lets the group and others read. The load is expected to narrow it to 0600, for the
    // owner alone, and still accept the file.
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    ASSERT_TRUE(SimplifiedLoginSettings::LoadInstallation(mFolder));
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
}

TEST_F(SimplifiedLoginTest, UnusableSaltStoresNothing)
{
    // "###" is not Base64, so no key can be derived; the failure shows in the result of
    // SetPassword and no entry is left behind.
    SimplifiedLoginSettings::Install(
        SimplifiedLoginSettings(SimplifiedLoginSettings::mcDefaultPassword, "###"));
    EXPECT_FALSE(SimplifiedLogin::SetPassword("Werkstatt7x"));
    EXPECT_FALSE(SimplifiedLogin::IsPassword());
}

TEST_F(SimplifiedLoginTest, DamagedEntryReadsEmpty)
{
    // These 16 characters decode to 12 bytes, less than one 16-byte AES block, so decryption must
    // fail. IsPassword still says true because it does not try to decrypt; callers have to handle
    // an empty GetPassword as well.
    platform::Prefs::SetString(SimplifiedLogin::SimplifiedLoginKey, "bm90IGEgY2lwaGVy");
    EXPECT_TRUE(SimplifiedLogin::IsPassword());
    EXPECT_TRUE(SimplifiedLogin::GetPassword().empty());
}

} // namespace
} // namespace kwo::test
