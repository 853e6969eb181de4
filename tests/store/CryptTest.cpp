/*
 * Checks Crypt's master cipher, the change of its key and the derivation of keys from passwords.
 * Cipher bytes are compared with OpenSSL's and password keys with libsodium's scrypt, because a
 * round trip alone would not notice a wrong format. The master cipher is shared static state: Init
 * or the fixture's InstallMasterKey sets it, AesEncrypt and AesDecrypt use it when no cipher is
 * passed, and Dispose drops it. Recorder plays the part of code that listens for a key change, and
 * its log shows which callbacks ran and in what order.
 */
#include "StoreFixture.h"

#include "platform/crypto/Base64.h"

#include <openssl/evp.h>
#include <sched.h>
#include <sodium.h>

#include <vector>

namespace kwo::test {
namespace {

using platform::SecretBytes;

// AES-128-CBC with a zero IV and PKCS#7, straight from OpenSSL, as the
// reference for the master cipher's bytes.
std::vector<uint8_t> ReferenceEncrypt(const uint8_t* key16, std::string_view plain)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    // Padding adds between 1 and 16 bytes, so this is room enough for any text.
    std::vector<uint8_t> out(plain.size() + 16);
    int length = 0;
    int tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key16, iv);
    EVP_EncryptUpdate(ctx, out.data(), &length, reinterpret_cast<const uint8_t*>(plain.data()),
        static_cast<int>(plain.size()));
    // The final call writes the padded last block behind what the update produced. For "abc" the
    // update gives 0 bytes and the final call 16.
    EVP_EncryptFinal_ex(ctx, out.data() + length, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(length + tail));
    return out;
}

class CryptTest : public StoreFixture { };

TEST_F(CryptTest, MasterCipherUsesOnlyTheFirstSixteenKeyBytes)
{
    auto key = KeyOf(1);
    ASSERT_TRUE(Crypt::Init(key));
    const std::string encrypted = Crypt::AesEncrypt("Spielgerät 7");
    EXPECT_EQ(encrypted, platform::Base64Encode(ReferenceEncrypt(key->data(), "Spielgerät 7")));

    // A key that differs only after byte 16 gives the same cipher.
    auto other = KeyOf(1);
    // Bytes 20 and 31 lie in the second half of the 32-byte key, so the first 16 bytes stay equal.
    other->data()[20] ^= 0xFF;
    other->data()[31] ^= 0xFF;
    ASSERT_TRUE(Crypt::Init(other));
    EXPECT_EQ(Crypt::AesEncrypt("Spielgerät 7"), encrypted);
    EXPECT_EQ(Crypt::AesDecrypt(encrypted), "Spielgerät 7");
}

TEST_F(CryptTest, ShortKeyIsZeroExtended)
{
    // The five bytes must act like the same five followed by eleven zeros. Asking for 256 bits
    // does not change the cipher: the reference is AES-128.
    const uint8_t shortKey[5] = {9, 8, 7, 6, 5};
    uint8_t padded[16] = {9, 8, 7, 6, 5};
    auto cipher
        = Crypt::CreateAesManager(std::span<const uint8_t>(shortKey), 256, platform::AesPadding::PKCS7);
    ASSERT_NE(cipher, nullptr);
    EXPECT_EQ(
        Crypt::AesEncrypt("abc", cipher.get()), platform::Base64Encode(ReferenceEncrypt(padded, "abc")));
    // A missing key gives no cipher at all, unlike a short one.
    EXPECT_EQ(Crypt::CreateAesManager(std::nullopt, 256, platform::AesPadding::PKCS7), nullptr);
}

TEST_F(CryptTest, EncryptedFormAndEmptyTexts)
{
    EXPECT_EQ(Crypt::AesEncrypt(""), "");
    EXPECT_EQ(Crypt::AesDecrypt(""), "");
    // A text that cannot be encrypted also comes back empty, so callers cannot tell this result
    // from that of an empty text.
    EXPECT_EQ(Crypt::AesEncrypt("x"), "") << "no cipher";

    InstallMasterKey(3);
    EXPECT_EQ(Crypt::AesEncrypt(""), "");
    EXPECT_EQ(Crypt::AesDecrypt(""), "");

    // 44 bytes are padded to 48, the next multiple of 16, and Base64 turns each 3 bytes into 4
    // characters, which makes 64.
    const std::string text44(44, 'A');
    const std::string encrypted = Crypt::AesEncrypt(text44);
    EXPECT_EQ(encrypted.size(), 64u);
    EXPECT_EQ(platform::Base64Decode(encrypted)->size(), 48u);
    EXPECT_EQ(Crypt::AesEncrypt(text44), encrypted) << "the zero IV makes encryption deterministic";
}

TEST_F(CryptTest, BadCipherTextsDecryptToEmpty)
{
    InstallMasterKey(3);
    const std::string encrypted = Crypt::AesEncrypt("geheim");
    // Replaces the master cipher, so the text made under the first key no longer matches it. Both
    // keys are fixed, which makes the outcome the same on each run.
    InstallMasterKey(77);
    // The rows fail at different stages. "12345" is sound Base64 but only 5 bytes, not a multiple
    // of 16; the cut text has 10 characters, which is no whole number of Base64 groups.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"other key", encrypted},
        {"not base64", "%%%%"},
        {"not a whole block", platform::Base64Encode(std::string_view("12345"))},
        {"truncated base64", encrypted.substr(0, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Crypt::AesDecrypt(c.text), "");
    }
}

TEST_F(CryptTest, InvalidUtf8DecryptsWithReplacementCharacters)
{
    InstallMasterKey(3);
    // The literal is split because "\xFFc" would be read as one longer hexadecimal escape. The
    // bytes EF BF BD expected below are U+FFFD in UTF-8, so a text with invalid UTF-8 does not
    // survive the round trip unchanged.
    const std::string encrypted = Crypt::AesEncrypt(std::string("ab\xFF"
                                                                "c",
        4));
    EXPECT_EQ(Crypt::AesDecrypt(encrypted),
        "ab\xEF\xBF\xBD"
        "c");
}

TEST_F(CryptTest, DisposeDropsTheCipher)
{
    InstallMasterKey(3);
    EXPECT_TRUE(Crypt::IsInitialized());
    Crypt::Dispose();
    EXPECT_FALSE(Crypt::IsInitialized());
    EXPECT_EQ(Crypt::AesEncrypt("anything"), "");
    // Disposing twice is allowed and changes nothing.
    Crypt::Dispose();
    EXPECT_FALSE(Crypt::IsInitialized());
}

// Logs the callbacks of a key change under a name. The bound callbacks hold the address of the
// recorder, so it must stay alive and in place while registered. Two callbacks bound to the same
// recorder and method compare equal, which lets a test remove an entry with a freshly made one.
struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    // Logs "name:ok" only if each cipher can read its own output and the two outputs differ. That
    // is what a listener needs in order to decrypt with the old cipher and encrypt with the new
    // one.
    void OnChange(AesManager& oldAes, AesManager& newAes)
    {
        const bool bothWork = Crypt::AesDecrypt(Crypt::AesEncrypt("probe", &oldAes), &oldAes) == "probe"
            && Crypt::AesDecrypt(Crypt::AesEncrypt("probe", &newAes), &newAes) == "probe";
        const bool different = Crypt::AesEncrypt("probe", &oldAes) != Crypt::AesEncrypt("probe", &newAes);
        log->push_back(name + (bothWork && different ? ":ok" : ":bad"));
    }
    void OnFinished() { log->push_back(name + ":finished"); }
    auto Change() { return Crypt::OnCryptKeyChangeCallback::Bind<&Recorder::OnChange>(this); }
    auto Finished() { return Crypt::OnCryptKeyChangeFinishedCallback::Bind<&Recorder::OnFinished>(this); }
};

TEST_F(CryptTest, ChangeKeyRunsCallbacksInOrderWhileBothCiphersExist)
{
    InstallMasterKey(3);
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    Crypt::AddCryptKeyChangeCallback(a.Change());
    Crypt::AddCryptKeyChangeCallback(b.Change());
    Crypt::AddCryptKeyChangeFinishedCallback(a.Finished());

    const std::string before = Crypt::AesEncrypt("probe");
    ASSERT_TRUE(Crypt::ChangeKey(KeyOf(50)));
    // Both change callbacks run in the order they were added, and the finished callback comes
    // after the last of them.
    EXPECT_EQ(log, (std::vector<std::string>{"a:ok", "b:ok", "a:finished"}));
    EXPECT_NE(Crypt::AesEncrypt("probe"), before);

    // The recorders are locals, so their callbacks are taken out before they go out of scope; a
    // later key change would otherwise call into dead objects.
    Crypt::RemoveCryptKeyChangeCallback(a.Change());
    Crypt::RemoveCryptKeyChangeCallback(b.Change());
    Crypt::RemoveCryptKeyChangeFinishedCallback(a.Finished());
}

TEST_F(CryptTest, FailedChangeKeyKeepsCipherAndCallsNothing)
{
    std::vector<std::string> log;
    Recorder a{&log, "a"};
    Crypt::AddCryptKeyChangeCallback(a.Change());
    Crypt::AddCryptKeyChangeFinishedCallback(a.Finished());

    // A key change needs an existing cipher. It does not act as a first Init, and none is
    // installed afterwards.
    EXPECT_FALSE(Crypt::ChangeKey(KeyOf(1))) << "no cipher to re-encrypt from";
    EXPECT_FALSE(Crypt::IsInitialized());

    InstallMasterKey(3);
    const std::string before = Crypt::AesEncrypt("probe");
    // A missing new key is refused before any listener is called, and the old cipher stays in use.
    EXPECT_FALSE(Crypt::ChangeKey(std::nullopt));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Crypt::AesEncrypt("probe"), before);

    Crypt::RemoveCryptKeyChangeCallback(a.Change());
    Crypt::RemoveCryptKeyChangeFinishedCallback(a.Finished());
}

TEST_F(CryptTest, CallbackListCountsDuplicatesAndRemovesTheLastEqualEntry)
{
    InstallMasterKey(3);
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    // Counts are taken relative to this value, so callbacks registered elsewhere do not disturb
    // the test.
    const size_t base = Crypt::KeyChangeCallbackCount();
    Crypt::AddCryptKeyChangeCallback(a.Change());
    Crypt::AddCryptKeyChangeCallback(b.Change());
    Crypt::AddCryptKeyChangeCallback(a.Change());
    // The list is a, b, a at this point. Removing the last equal entry leaves a, b; removing the
    // first would leave b, a and turn the log around.
    Crypt::RemoveCryptKeyChangeCallback(a.Change());
    // This recorder is another object, so its callback equals no entry even though the method is
    // the same.
    Crypt::RemoveCryptKeyChangeCallback(Recorder{&log, "c"}.Change()); // never added: nothing

    ASSERT_TRUE(Crypt::ChangeKey(KeyOf(9)));
    // The later "a" went; the first one still runs before "b".
    EXPECT_EQ(log, (std::vector<std::string>{"a:ok", "b:ok"}));

    const Crypt::OnCryptKeyChangeCallback both[] = {a.Change(), b.Change()};
    Crypt::RemoveCryptKeyChangeCallbacks(both);
    EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base);
}

TEST_F(CryptTest, BulkRemovalTakesAsManyEntriesAsGiven)
{
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    const size_t base = Crypt::KeyChangeCallbackCount();
    for (int i = 0; i < 3; ++i)
        Crypt::AddCryptKeyChangeCallback(a.Change());
    Crypt::AddCryptKeyChangeCallback(b.Change());
    // The list holds a, a, a, b. Two of the three a entries go, the first b takes the only b, and
    // the second b finds nothing, which leaves one entry above the base.
    const Crypt::OnCryptKeyChangeCallback remove[] = {a.Change(), a.Change(), b.Change(), b.Change()};
    Crypt::RemoveCryptKeyChangeCallbacks(remove);
    EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base + 1);
    Crypt::RemoveCryptKeyChangeCallback(a.Change());
    EXPECT_EQ(Crypt::KeyChangeCallbackCount(), base);
}

TEST_F(CryptTest, PasswordKeyIsScryptOfTheDecodedSalt)
{
    // Scrypt must get the 20 decoded bytes, not the 28 characters of this text.
    const std::string salt = "c2FsdHNhbHRzYWx0c2FsdHNhbHQ="; // 20 bytes
    auto key = Crypt::GetPasswordKey("Passw0rdÄ", salt);
    ASSERT_TRUE(key.has_value());
    ASSERT_EQ(key->size(), 32u);

    const auto saltBytes = platform::Base64Decode(salt);
    uint8_t expected[32];
    const std::string password = "Passw0rdÄ";
    // The three numbers after the salt are scrypt's N, r and p. Changing them in Crypt would give
    // other keys for the same passwords.
    ASSERT_EQ(
        crypto_pwhash_scryptsalsa208sha256_ll(reinterpret_cast<const uint8_t*>(password.data()),
            password.size(), saltBytes->data(), saltBytes->size(), 16384, 8, 1, expected, sizeof expected),
        0);
    EXPECT_EQ(
        std::vector<uint8_t>(key->data(), key->data() + 32), std::vector<uint8_t>(expected, expected + 32));

    // A salt that cannot be decoded gives no key, and the Base64 form reports the same failure as
    // an empty text.
    EXPECT_FALSE(Crypt::GetPasswordKey("Passw0rd", "not*base64").has_value());
    EXPECT_TRUE(Crypt::GetPasswordKeyBase64("Passw0rd", "not*base64").empty());
}

TEST_F(CryptTest, PasswordKeyPairEqualsTwoSingleDerivationsOnOneCoreAndOnMany)
{
    const std::string saltA = "c2FsdHNhbHRzYWx0c2FsdHNhbHQ=";
    const std::string saltB = Crypt::GetRandomStringBase64(20);
    const auto a = Crypt::GetPasswordKey("Passw0rdÄ", saltA);
    const auto b = Crypt::GetPasswordKey("Passw0rdÄ", saltB);
    ASSERT_TRUE(a && b);
    // Copies the key out for comparison. A missing key becomes an empty vector, which cannot equal
    // a 32-byte key.
    auto bytes = [](const std::optional<platform::SecretBytes>& k) {
        return k ? std::vector<uint8_t>(k->data(), k->data() + k->size()) : std::vector<uint8_t>();
    };

    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    // Picks the lowest core this process may use, since core 0 need not be among the allowed ones.
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The pair must not depend on how many cores are free. Threads started after the affinity call
    // inherit it, so the limit also covers any workers. All cores come last, which leaves the
    // thread unrestricted after the loop.
    for (const cpu_set_t* cores : {&one, &all}) {
        SCOPED_TRACE(CPU_COUNT(cores));
        ASSERT_EQ(sched_setaffinity(0, sizeof *cores, cores), 0);
        const auto pair = Crypt::GetPasswordKeys("Passw0rdÄ", saltA, saltB);
        EXPECT_EQ(bytes(pair.first), bytes(a));
        EXPECT_EQ(bytes(pair.second), bytes(b));
        const auto damaged = Crypt::GetPasswordKeys("Passw0rdÄ", "not*base64", saltB);
        EXPECT_FALSE(damaged.first.has_value());
        EXPECT_EQ(bytes(damaged.second), bytes(b)) << "each half fails on its own";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

TEST_F(CryptTest, HashAndRandomText)
{
    // The expected text is the well-known SHA-256 test value for "abc", written in Base64.
    EXPECT_EQ(Crypt::GetTextHashBase64("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    const std::string a = Crypt::GetRandomStringBase64(20);
    // The argument counts random bytes, not characters: 20 bytes make seven Base64 groups of four
    // characters, the last one padded.
    EXPECT_EQ(a.size(), 28u);
    EXPECT_EQ(platform::Base64Decode(a)->size(), 20u);
    EXPECT_NE(Crypt::GetRandomStringBase64(20), a);
}

} // namespace
} // namespace kwo::test
