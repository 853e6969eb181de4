/*
 * Checks AES in CBC mode against published vectors, against its own inverse and against bad input.
 * Each test creates an AesCbc from a key, then passes the IV and the padding with every call, so
 * one object can serve unrelated messages. Create, Encrypt and Decrypt report failure through an
 * empty result, which the tests assert on before they dereference it. Several tests encrypt with
 * AesPadding::None to build exact blocks, which then serve as the reference or as the damaged
 * input for the padded modes.
 */
#include "platform/crypto/Aes.h"

#include "Hex.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

using test::FromHex;
using test::ToHex;

// The vectors share this IV and this text of two blocks. Other tests use the first block alone,
// whose cipher text under the 128-bit key is known too.
const std::vector<uint8_t> kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
const std::vector<uint8_t> kNistPlain = FromHex("6bc1bee22e409f96e93d7e117393172a"
                                                "ae2d8a571e03ac9c9eb76fac45af8e51");

// NIST SP 800-38A, F.2.1 / F.2.3 / F.2.5 (first two blocks).
TEST(AesCbcTest, MatchesNistVectorsForEveryKeySize)
{
    // All fields but the name are hex. The key's length selects the variant: 32 digits are 16
    // bytes, 48 are 24 and 64 are 32.
    struct Case {
        const char* name;
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
            "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"},
        {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto aes = AesCbc::Create(FromHex(c.key));
        ASSERT_TRUE(aes);
        // Without padding 32 bytes in give 32 bytes out, so the result can be compared whole. The
        // second block also proves the chaining, since it depends on the first cipher block.
        auto cipher = aes->Encrypt(kNistIv, kNistPlain, AesPadding::None);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(ToHex(*cipher), c.cipher);
        // The same object must serve many calls: the reused context may not
        // carry state from one call into the next.
        auto again = aes->Encrypt(kNistIv, kNistPlain, AesPadding::None);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *cipher);
        auto plain = aes->Decrypt(kNistIv, *cipher, AesPadding::None);
        ASSERT_TRUE(plain);
        EXPECT_EQ(*plain, kNistPlain);
    }
}

TEST(AesCbcTest, RejectsKeysOfOtherLengths)
{
    // The valid lengths are 16, 24 and 32. The list has the neighbours of 16 and 32, a length
    // between two valid ones, the empty key and twice the longest.
    for (size_t size : {0u, 1u, 15u, 17u, 20u, 31u, 33u, 64u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> key(size, 7);
        EXPECT_FALSE(AesCbc::Create(key));
    }
}

TEST(AesCbcTest, RejectsIvOfWrongLength)
{
    auto aes = AesCbc::Create(std::vector<uint8_t>(16, 1));
    ASSERT_TRUE(aes);
    // One whole block under a valid key, so the IV's length is the only reason left for either
    // call to fail.
    std::vector<uint8_t> data(16, 2);
    EXPECT_FALSE(aes->Encrypt(std::vector<uint8_t>(15), data, AesPadding::PKCS7));
    EXPECT_FALSE(aes->Decrypt(std::vector<uint8_t>(17), data, AesPadding::None));
}

TEST(AesCbcTest, Pkcs7AddsAWholeBlockAndRoundTrips)
{
    auto aes = AesCbc::Create(FromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    ASSERT_TRUE(aes);
    const std::vector<uint8_t> zeroIv(16, 0);
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 44u, 100u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> plain(size);
        // The step of 31 is odd, so no byte value repeats within 100 bytes and misplaced bytes
        // would show in the comparison.
        for (size_t i = 0; i < size; ++i)
            plain[i] = static_cast<uint8_t>(i * 31 + 5);
        auto cipher = aes->Encrypt(zeroIv, plain, AesPadding::PKCS7);
        ASSERT_TRUE(cipher);
        // PKCS7 adds 1 to 16 bytes, and a full block when the text already ends on a boundary: 15
        // gives 16, 16 gives 32, 44 gives 48 and 100 gives 112.
        EXPECT_EQ(cipher->size(), 16 * (size / 16 + 1));
        auto back = aes->Decrypt(zeroIv, *cipher, AesPadding::PKCS7);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
    // A full block of plain text: the first cipher block equals the unpadded
    // NIST result, the second one is the encrypted pad block.
    auto cipher = aes->Encrypt(kNistIv, std::span(kNistPlain).first(16), AesPadding::PKCS7);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(ToHex(std::span(*cipher).first(16)), "7649abac8119b246cee98e9b12e9197d");
}

TEST(AesCbcTest, OneObjectServesMixedCallsAsFreshObjectsWould)
{
    // One object keeps its key set up between calls; padding, IV and a
    // failed call before must not leak into the next call.
    const std::vector<uint8_t> key(16, 0x42);
    auto shared = AesCbc::Create(key);
    ASSERT_TRUE(shared);
    const std::vector<uint8_t> zeroIv(16, 0);
    const std::vector<uint8_t> otherIv = kNistIv;
    const std::vector<uint8_t> text(20, 't');
    const std::vector<uint8_t> block(32, 'b');
    const std::vector<uint8_t> garbage(32, 0x99);
    // iv and data point at the vectors above, which have to outlive the steps.
    struct Step {
        const char* name;
        bool encrypt;
        const std::vector<uint8_t>* iv;
        const std::vector<uint8_t>* data;
        AesPadding padding;
    };
    // The order matters: calls that need a pad, calls without one and decrypts of garbage
    // alternate, and the IV changes in between, so a setting left over from one step would meet a
    // different one in the next. The 20-byte text is used with padding only, as it is not a whole
    // number of blocks.
    const Step steps[] = {
        {"pkcs7", true, &zeroIv, &text, AesPadding::PKCS7},
        {"zeros", true, &zeroIv, &text, AesPadding::Zeros},
        {"none, other IV", true, &otherIv, &block, AesPadding::None},
        {"bad pkcs7 decrypt", false, &zeroIv, &garbage, AesPadding::PKCS7},
        {"none decrypt", false, &otherIv, &block, AesPadding::None},
        {"pkcs7 again", true, &zeroIv, &text, AesPadding::PKCS7},
        {"zeros decrypt", false, &zeroIv, &block, AesPadding::Zeros},
        {"pkcs7 decrypt of garbage again", false, &otherIv, &garbage, AesPadding::PKCS7},
        {"none decrypt after a failure", false, &zeroIv, &block, AesPadding::None},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A new object for each step has no history, so its result is the reference for the shared
        // one.
        auto fresh = AesCbc::Create(key);
        ASSERT_TRUE(fresh);
        const auto expected = step.encrypt ? fresh->Encrypt(*step.iv, *step.data, step.padding)
                                           : fresh->Decrypt(*step.iv, *step.data, step.padding);
        const auto got = step.encrypt ? shared->Encrypt(*step.iv, *step.data, step.padding)
                                      : shared->Decrypt(*step.iv, *step.data, step.padding);
        // The results are compared without being dereferenced: where the fresh object fails, the
        // shared one has to fail as well.
        EXPECT_EQ(got, expected);
    }
    // And the round trip still holds after all that.
    auto cipher = shared->Encrypt(zeroIv, text, AesPadding::PKCS7);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(shared->Decrypt(zeroIv, *cipher, AesPadding::PKCS7), text);
}

TEST(AesCbcTest, Pkcs7DecryptRejectsBadInput)
{
    auto aes = AesCbc::Create(std::vector<uint8_t>(16, 9));
    auto other = AesCbc::Create(std::vector<uint8_t>(16, 10));
    ASSERT_TRUE(aes && other);
    const std::vector<uint8_t> iv(16, 0);
    // 44 bytes get 4 pad bytes, which makes 48. Dropping the last one for the case below leaves
    // 47, no longer whole blocks.
    auto cipher = aes->Encrypt(iv, std::vector<uint8_t>(44, 'a'), AesPadding::PKCS7);
    ASSERT_TRUE(cipher);

    // A block whose plain text ends in a byte that is no valid pad length.
    auto badPad = aes->Encrypt(iv, FromHex("00112233445566778899aabbccddee00"), AesPadding::None);
    // None stores the bytes as they are, so decrypting under the same key gives back exactly this
    // ending and the PKCS7 check has to judge it.
    ASSERT_TRUE(badPad);
    // Last byte says 2 but the byte before is not 2.
    auto inconsistentPad = aes->Encrypt(iv, FromHex("00112233445566778899aabbccdd0302"), AesPadding::None);
    ASSERT_TRUE(inconsistentPad);

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not whole blocks", std::vector<uint8_t>(cipher->begin(), cipher->end() - 1)},
        {"pad byte zero", *badPad},
        {"pad bytes disagree", *inconsistentPad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(aes->Decrypt(iv, c.data, AesPadding::PKCS7));
    }
    // A wrong key almost always breaks the padding; it must never throw or
    // return the real text.
    auto wrong = other->Decrypt(iv, *cipher, AesPadding::PKCS7);
    // Success cannot be ruled out: a random last byte is 1, a valid pad on its own, about once in
    // 256 times. What must hold is that the text differs.
    if (wrong) {
        EXPECT_NE(*wrong, std::vector<uint8_t>(44, 'a'));
    }
}

TEST(AesCbcTest, ZeroPaddingFillsToTheBlockAndDecryptKeepsThePad)
{
    auto aes = AesCbc::Create(std::vector<uint8_t>(16, 3));
    ASSERT_TRUE(aes);
    const std::vector<uint8_t> iv(16, 0);
    struct Case {
        size_t size;
        size_t cipherSize;
    };
    // Unlike PKCS7, zero padding adds nothing to whole blocks: 0 stays 0 and 16 stays 16, while 17
    // grows to 32.
    const Case cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> plain(c.size, 'x');
        auto cipher = aes->Encrypt(iv, plain, AesPadding::Zeros);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), c.cipherSize);
        std::vector<uint8_t> padded = plain;
        padded.resize(c.cipherSize, 0);
        // Zero padding is plain zero bytes: the same as encrypting the padded
        // text without padding.
        auto manual = aes->Encrypt(iv, padded, AesPadding::None);
        ASSERT_TRUE(manual);
        EXPECT_EQ(*cipher, *manual);
        auto back = aes->Decrypt(iv, *cipher, AesPadding::Zeros);
        ASSERT_TRUE(back);
        // The pad cannot be told from real zero bytes, so 17 bytes come back as 32 and a caller
        // that needs the true length has to keep it elsewhere.
        EXPECT_EQ(*back, padded);
    }
}

TEST(AesCbcTest, NoPaddingNeedsWholeBlocks)
{
    auto aes = AesCbc::Create(std::vector<uint8_t>(32, 3));
    ASSERT_TRUE(aes);
    const std::vector<uint8_t> iv(16, 0);
    // Decrypting needs whole blocks in Zeros mode too: the mode can fill up a text, but not a cut
    // cipher block.
    EXPECT_FALSE(aes->Encrypt(iv, std::vector<uint8_t>(15), AesPadding::None));
    EXPECT_FALSE(aes->Decrypt(iv, std::vector<uint8_t>(17), AesPadding::Zeros));
    EXPECT_FALSE(aes->Decrypt(iv, std::vector<uint8_t>(31), AesPadding::None));
}

TEST(AesCbcTest, MovedObjectKeepsWorking)
{
    auto aes = AesCbc::Create(FromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    ASSERT_TRUE(aes);
    // From here on only the new object is used; it has to have taken over the key along with
    // whatever was set up for it.
    AesCbc moved = std::move(*aes);
    auto cipher = moved.Encrypt(kNistIv, std::span(kNistPlain).first(16), AesPadding::None);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(ToHex(*cipher), "7649abac8119b246cee98e9b12e9197d");
}

} // namespace
} // namespace kwo::platform
