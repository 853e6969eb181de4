/*
 * Checks the four-digit access code that Crypt::GetCode derives from a device id, a key and the
 * current UTC minute. One expected code was worked out by hand, and ReferenceCode rebuilds others
 * from two raw AES blocks, so GetCode is not measured against itself. GetCode takes no time
 * argument, so a test sets the fixture's clock with At before it asks for a code. The second
 * fixture adds a master key and goes through Device, which turns its hexadecimal key text into key
 * bytes.
 */
#include "StoreFixture.h"

#include "store/Device.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace kwo::test {
namespace {

using platform::UtcDateTime;

// Encrypts one block with AES-128-ECB. The key must hold at least 16 bytes, because OpenSSL reads
// that many from the bare pointer.
std::array<uint8_t, 16> AesBlock(const std::vector<uint8_t>& key16, const std::array<uint8_t, 16>& block)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::array<uint8_t, 16> out{};
    int length = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key16.data(), nullptr);
    // The input is exactly one block, so the update call delivers all 16 bytes and no final call
    // follows; a padding block has no place in the result.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &length, block.data(), 16);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// The code written out from its definition: one block under a zero IV is
// plain AES, so V = AES(id padded with zeros) and C = AES(T xor V).
std::string ReferenceCode(const UtcDateTime& t, std::string_view id, std::vector<uint8_t> key)
{
    // Brings the key to 16 bytes either way: a longer one is cut, and a shorter one gets zeros at
    // the end, so 12 34 becomes 12 34 followed by fourteen zeros.
    key.resize(16);
    std::array<uint8_t, 16> d{};
    // The id must fit the 16-byte block, since the copy has no bound of its own. The bytes after a
    // shorter id stay zero.
    std::copy(id.begin(), id.end(), d.begin());
    const auto v = AesBlock(key, d);
    std::array<uint8_t, 16> block{};
    // The third byte would be the second and is fixed at 0, so a code holds for a whole minute.
    // The year is split into two bytes: 14:07 on 5 March 2026 gives 14, 7, 0, 5, 3, 20, 26.
    const uint8_t time[7] = {uint8_t(t.hour), uint8_t(t.minute), 0, uint8_t(t.day), uint8_t(t.month),
        uint8_t(t.year / 100), uint8_t(t.year % 100)};
    // Just the first seven bytes carry time; the other nine are XORed with 0 and pass on the id
    // block unchanged.
    for (size_t i = 0; i < 16; ++i)
        block[i] = static_cast<uint8_t>((i < 7 ? time[i] : 0) ^ v[i]);
    const auto c = AesBlock(key, block);
    // Reads group g of four bytes as a big-endian number and keeps its last two decimal digits.
    // Group 2 covers bytes 8 to 11 and group 3 bytes 12 to 15.
    auto word = [&](int g) {
        return ((uint32_t(c[g * 4]) << 24) | (uint32_t(c[g * 4 + 1]) << 16) | (uint32_t(c[g * 4 + 2]) << 8)
                   | uint32_t(c[g * 4 + 3]))
            % 100;
    };
    // Four digits and the terminating zero. The width of two keeps leading zeros, so 7 and 30
    // become "0730" and not "730".
    char text[5];
    std::snprintf(text, sizeof text, "%02u%02u", word(2), word(3));
    return text;
}

// Turns pairs of hexadecimal digits of either case into bytes: "1234" gives 0x12, 0x34. A single
// character left over at the end is dropped.
std::vector<uint8_t> Hex(std::string_view text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

class AccessCodeTest : public StoreFixture {
protected:
    // Sets the fixture's clock to a UTC time, which GetCode then reads.
    void At(int year, int month, int day, int hour, int minute, int second = 0)
    {
        mClock->SetUtcTicks(platform::FromUtcDateTime({year, month, day, hour, minute, second, 0}));
    }
};

// Ties the code to a result from outside the program, so a misreading shared by GetCode and
// ReferenceCode would still show. The 42 seconds must leave no trace in it.
TEST_F(AccessCodeTest, MatchesAHandComputedVector)
{
    // Worked out with the openssl command line: AES-128-ECB of the id block,
    // XOR with the time block, AES again; bytes 8-15 give 24 and 26.
    At(2026, 3, 5, 14, 7, 42);
    EXPECT_EQ(Crypt::GetCode("ABCDEFGHIJKL", Hex("000102030405060708090a0b0c0d0e0f")), "2426");
}

TEST_F(AccessCodeTest, MatchesTheDefinitionAcrossTimesIdsAndKeys)
{
    // The rows reach the edges of each input: an id of one character and one that fills the block,
    // a key of two bytes that must be zero-extended, and the year 2101, whose century byte is 21
    // and not 20.
    const struct {
        UtcDateTime time;
        const char* id;
        const char* key;
    } cases[] = {
        {{2026, 12, 31, 23, 59, 59, 0}, "000000000001", "00112233445566778899AABBCCDDEEFF"},
        {{2000, 1, 1, 0, 0, 0, 0}, "K", "ffffffffffffffffffffffffffffffff"},
        {{2099, 2, 28, 12, 30, 5, 0}, "0123456789ABCDEF", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        {{2101, 7, 4, 9, 1, 0, 0}, "Spielgeraet1", "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        mClock->SetUtcTicks(platform::FromUtcDateTime(c.time));
        const std::string code = Crypt::GetCode(c.id, Hex(c.key));
        EXPECT_EQ(code, ReferenceCode(c.time, c.id, Hex(c.key)));
        ASSERT_EQ(code.size(), 4u);
        for (char ch : code)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)));
    }
}

// The PIN display reads the id one byte per character; a character outside
// ASCII is '?' there. Taking UTF-8 bytes instead would give another code
// and push a 16-character id with umlauts past one block.
TEST_F(AccessCodeTest, DeviceIdIsOneAsciiBytePerCharacter)
{
    At(2026, 6, 1, 8, 15);
    const auto key = Hex("00112233445566778899aabbccddeeff");
    // Each row counts characters, not bytes. Seven umlauts and nine digits are 23 bytes in UTF-8
    // but 16 characters, which just fill the block. The four-byte emoji gives one '?', and so does
    // the stray byte FF, which is no valid UTF-8.
    const struct {
        const char* id;
        const char* asAscii;
    } cases[] = {
        {"Gerät-000001", "Ger?t-000001"},
        {"ÄÖÜäöüß000000001", "???????000000001"},
        {"🎰00000000001", "?00000000001"},
        {"bad\xFF\x62yte", "bad?byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asAscii);
        EXPECT_EQ(Crypt::GetCode(c.id, key), ReferenceCode({2026, 6, 1, 8, 15, 0, 0}, c.asAscii, key));
    }
    EXPECT_EQ(Crypt::GetCode("ÄÖÜäöüß0000000012", key), "") << "17 characters need two blocks";
}

TEST_F(AccessCodeTest, ChangesWithTheMinuteOnly)
{
    const auto key = Hex("00112233445566778899aabbccddeeff");
    At(2026, 6, 1, 8, 15, 0);
    const std::string code = Crypt::GetCode("DEV000000042", key);
    At(2026, 6, 1, 8, 15, 59);
    EXPECT_EQ(Crypt::GetCode("DEV000000042", key), code) << "the second does not count";
    // Over many minutes a code that never moved would be a broken time block.
    int changes = 0;
    for (int minute = 16; minute < 26; ++minute) {
        At(2026, 6, 1, 8, minute, 0);
        changes += Crypt::GetCode("DEV000000042", key) != code;
    }
    // Two of the ten minutes may match the first code by chance, as there are only 10,000 codes.
    EXPECT_GE(changes, 8);
}

TEST_F(AccessCodeTest, LocalTimeZoneHasNoEffect)
{
    const auto key = Hex("00112233445566778899aabbccddeeff");
    // 23:30 UTC is already the next day in Berlin and still the same day in
    // New York; a code built from local time would differ.
    At(2026, 3, 29, 23, 30);
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    std::vector<std::string> codes;
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
        setenv("TZ", zone, 1);
        tzset();
        codes.push_back(Crypt::GetCode("DEV000000042", key));
    }
    // An unset variable is not the same as an empty one, so each case is restored in its own way.
    // This happens before the comparisons, and later tests see the old zone again.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    for (const auto& code : codes)
        EXPECT_EQ(code, codes.front());
    // Equal codes alone would not prove that UTC is used, so one is also held against the
    // reference.
    EXPECT_EQ(codes.front(), ReferenceCode({2026, 3, 29, 23, 30, 0, 0}, "DEV000000042", key));
}

// An empty string means that no code exists. Of the keys only the empty one is refused here; the
// two-byte key in the table further up still gives a code.
TEST_F(AccessCodeTest, CodesThatCannotBeComputedAreEmpty)
{
    At(2026, 6, 1, 8, 15);
    const auto key = Hex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(Crypt::GetCode("", key), "");
    EXPECT_EQ(Crypt::GetCode("12345678901234567", key), "") << "17 characters need two blocks";
    EXPECT_EQ(Crypt::GetCode("ABC", {}), "");
}

// Device::GetCode needs the master cipher, so it is installed for each test, and the clock is set
// to a fixed minute.
class DeviceCodeTest : public AccessCodeTest {
protected:
    void SetUp() override
    {
        AccessCodeTest::SetUp();
        InstallMasterKey(11);
        At(2026, 6, 1, 8, 15);
    }
};

TEST_F(DeviceCodeTest, DeviceReadsItsKeyTextAsHexadecimal)
{
    const std::string lower = "00112233445566778899aabbccddeeff";
    const std::string expected = Crypt::GetCode("DEV000000042", Hex(lower));
    // Device is stricter than Crypt::GetCode: "ab" is valid hexadecimal, but its single byte gives
    // no code instead of being zero-extended. The longer key decodes to 18 bytes, of which the
    // last two are ignored.
    const struct {
        const char* name;
        std::string key;
        std::string code;
    } cases[] = {
        {"lower case", lower, expected},
        {"upper case", "00112233445566778899AABBCCDDEEFF", expected},
        {"longer key: only 16 bytes count", lower + "0102", expected},
        {"empty", "", ""},
        {"two characters", "ab", ""},
        {"odd length", lower.substr(0, 31), ""},
        {"not hexadecimal", "00112233445566778899aabbccddeezz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device device("Name", "001", "DEV000000042", c.key);
        EXPECT_EQ(device.GetCode(), c.code);
    }
}

TEST_F(DeviceCodeTest, NoMasterCipherNoCode)
{
    Device device("Name", "001", "DEV000000042", "00112233445566778899aabbccddeeff");
    // The device is built while the cipher still exists and its key text is valid, so the empty
    // code can only come from the cipher missing at the time of the call.
    Crypt::Dispose();
    EXPECT_EQ(device.GetCode(), "");
}

} // namespace
} // namespace kwo::test
