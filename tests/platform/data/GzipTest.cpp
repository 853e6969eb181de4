/*
 * Checks gzip packing by round trips, by a fixed stream from the command line tool and by damaged
 * copies of a good stream. Pattern supplies the input, either repetitive or random. GzipDecompress
 * has to accept exactly one complete member, and a limit on the output size can be passed to it.
 */
#include "platform/data/Gzip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kwo::platform {
namespace {

std::vector<uint8_t> Pattern(size_t size, bool random)
{
    std::vector<uint8_t> data(size);
    // The fixed seed gives the same bytes on every run.
    std::mt19937 rng(42);
    // The text has 22 characters, so i % 22 never reaches its closing null.
    for (size_t i = 0; i < size; ++i)
        data[i]
            = random ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("kwodtmmz7 device list "[i % 22]);
    return data;
}

TEST(GzipTest, RoundTripsAsOneGzipMember)
{
    struct Case {
        size_t size;
        bool random;
    };
    // Covers empty input, a single byte, long repetitive data and random data that deflate cannot
    // shrink.
    const Case cases[] = {{0, false}, {1, false}, {1000, false}, {300000, false}, {200000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto data = Pattern(c.size, c.random);
        auto packed = GzipCompress(data);
        ASSERT_TRUE(packed);
        // The smallest frame is a 10-byte header plus an 8-byte trailer.
        ASSERT_GE(packed->size(), 18u);
        EXPECT_EQ((*packed)[0], 0x1f);
        EXPECT_EQ((*packed)[1], 0x8b);
        EXPECT_EQ((*packed)[2], 8); // deflate
        auto back = GzipDecompress(*packed);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, data);
    }
}

TEST(GzipTest, ReadsWhatTheGzipToolWrites)
{
    // printf 'hello' | gzip -n
    const std::vector<uint8_t> packed = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcb,
        0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x86, 0xa6, 0x10, 0x36, 0x05, 0x00, 0x00, 0x00};
    auto back = GzipDecompress(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "hello");
}

TEST(GzipTest, RejectsDamagedInput)
{
    const auto data = Pattern(5000, true);
    auto packed = GzipCompress(data);
    ASSERT_TRUE(packed);
    auto flipped = *packed;
    // Random data hardly compresses, so the middle byte lies well inside the deflate data, far
    // from header and trailer.
    flipped[flipped.size() / 2] ^= 0x40;
    auto badCrc = *packed;
    // The trailer is 4 bytes of CRC and then 4 of length, so the sixth byte from the end belongs
    // to the CRC and the last one to the length.
    badCrc[badCrc.size() - 6] ^= 1;
    auto badLength = *packed;
    badLength[badLength.size() - 1] ^= 1;
    auto trailing = *packed;
    trailing.push_back(0);
    auto twoMembers = *packed;
    twoMembers.insert(twoMembers.end(), packed->begin(), packed->end());
    // Holds the same deflate bytes as the "hello" stream above, in a zlib wrapper, so only the
    // wrapper can be the reason to refuse it.
    const std::vector<uint8_t> zlibStream
        = {0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15};

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(packed->begin(), packed->begin() + 10)},
        {"cut in the middle", std::vector<uint8_t>(packed->begin(), packed->begin() + packed->size() / 2)},
        {"cut before the last byte", std::vector<uint8_t>(packed->begin(), packed->end() - 1)},
        {"flipped data bit", flipped},
        {"wrong checksum", badCrc},
        {"wrong length", badLength},
        {"trailing byte", trailing},
        {"second member", twoMembers},
        {"zlib instead of gzip", zlibStream},
        {"not compressed", data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(GzipDecompress(c.bytes));
    }
}

TEST(GzipTest, StopsAtTheOutputLimit)
{
    const std::vector<uint8_t> zeros(8 << 20, 0);
    auto bomb = GzipCompress(zeros);
    ASSERT_TRUE(bomb);
    // 8 MiB of zeros shrink to a few kilobytes, so the input's size gives no hint of the output's.
    EXPECT_LT(bomb->size(), 20000u);
    EXPECT_FALSE(GzipDecompress(*bomb, 1 << 20));
    // The limit is inclusive: one byte less than the output fails, the exact size passes.
    EXPECT_FALSE(GzipDecompress(*bomb, zeros.size() - 1));
    auto exact = GzipDecompress(*bomb, zeros.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), zeros.size());
}

} // namespace
} // namespace kwo::platform
