/*
 * Checks SHA-256 and scrypt against published vectors, and the random source for distinct output
 * across threads. Scrypt writes into a buffer supplied by the caller, whose size sets the key
 * length, and returns whether it succeeded. The failure tests therefore look at the buffer as well
 * as at the return value.
 */
#include "platform/crypto/Scrypt.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Sha256.h"

#include "Hex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kwo::platform {
namespace {

using test::FromHex;
using test::ToHex;

TEST(Sha256Test, MatchesFipsVectors)
{
    // text is a std::string so that the million-byte case can be built. The 56-byte case leaves no
    // room for the end mark and length in its 64-byte block, so padding spills into a second one.
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters, or a failure would print the million-byte text.
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(ToHex(Sha256(c.text)), c.digest);
        // The same content goes through the byte span overload, which has to agree with the text
        // one.
        std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
        EXPECT_EQ(ToHex(Sha256(std::span<const uint8_t>(bytes))), c.digest);
    }
}

// Borrows the characters without a copy, so the text has to outlive the span. The callers pass
// string literals.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ScryptTest, MatchesRfc7914Vectors)
{
    struct Case {
        const char* password;
        const char* salt;
        uint64_t N;
        uint32_t r, p;
        const char* key;
    };
    const Case cases[] = {
        {"", "", 16, 1, 1,
            "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
            "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
        {"password", "NaCl", 1024, 8, 16,
            "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
            "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640"},
        {"pleaseletmein", "SodiumChloride", 16384, 8, 1,
            "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"
            "d5432955613f0fcf62d49705242a9af9e61e85dc0d651e40dfcf017b45575887"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        std::vector<uint8_t> out(64);
        ASSERT_TRUE(Scrypt(Bytes(c.password), Bytes(c.salt), c.N, c.r, c.p, out));
        EXPECT_EQ(ToHex(out), c.key);
    }
}

TEST(ScryptTest, RejectsBadParametersAndLeavesNoPartialKey)
{
    struct Case {
        const char* name;
        uint64_t N;
        uint32_t r, p;
    };
    // Scrypt needs about 128 * N * r bytes: the last case asks for 128 * 2^24 * 8, which is 16
    // GiB.
    const Case cases[] = {
        {"N not a power of two", 1000, 8, 1},
        {"N of one", 1, 8, 1},
        {"r zero", 16, 0, 1},
        {"p zero", 16, 1, 0},
        {"memory beyond a gigabyte", uint64_t{1} << 24, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler makes the wipe visible: a buffer left untouched would still hold 0xAA.
        std::vector<uint8_t> out(32, 0xAA);
        EXPECT_FALSE(Scrypt(Bytes("pw"), Bytes("salt"), c.N, c.r, c.p, out));
        EXPECT_EQ(out, std::vector<uint8_t>(32, 0));
    }
    std::vector<uint8_t> none;
    // The parameters are valid here, so the empty output alone causes the refusal.
    EXPECT_FALSE(Scrypt(Bytes("pw"), Bytes("salt"), 16, 1, 1, none));
}

TEST(SecureRandomTest, FillsBuffersDifferentlyFromSeveralThreads)
{
    // All buffers exist before the first thread starts, so the references stay valid and each
    // thread writes to its own.
    std::vector<std::vector<uint8_t>> results(8, std::vector<uint8_t>(20));
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r] { RandomBytes(r); });
    for (auto& t : threads)
        t.join();
    // The set drops duplicates, so a smaller size means two threads got the same bytes.
    std::set<std::vector<uint8_t>> distinct(results.begin(), results.end());
    EXPECT_EQ(distinct.size(), results.size());
    EXPECT_FALSE(distinct.count(std::vector<uint8_t>(20, 0)));
    RandomBytes({}); // an empty span is allowed
}

} // namespace
} // namespace kwo::platform
