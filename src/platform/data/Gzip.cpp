/*
 * Packs and unpacks a single gzip member in memory with zlib. Compression is one deflate call into
 * a buffer of the worst-case size, while decompression grows its output in chunks, since the final
 * size is not known beforehand, and gives up past the caller's limit.
 */
#include "platform/data/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace kwo::platform {

namespace {
// windowBits 15 (32 KiB window) + 16 selects the gzip wrapper.
constexpr int kGzipWindowBits = 15 + 16;
constexpr size_t kChunk = 64 * 1024;
} // namespace

std::optional<std::vector<uint8_t>> GzipCompress(std::span<const uint8_t> data)
{
    // zlib counts input in a uInt, so a larger size would be silently cut.
    if (data.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return std::nullopt;
    // With this bound a single Z_FINISH call can complete the stream.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const size_t written = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<std::vector<uint8_t>> GzipDecompress(std::span<const uint8_t> data, size_t maxOutput)
{
    if (data.empty() || data.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());

    // Keeps maxOutput + 1 below from wrapping to 0.
    maxOutput = std::min(maxOutput, std::numeric_limits<size_t>::max() - 1);
    std::vector<uint8_t> out;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (out.size() == maxOutput + 1)
            break; // one byte past the limit proves the output is too large
        // A limit of 100000 gives rooms of 65536 and 34465, which is 100001 in all.
        const size_t room = std::min(kChunk, maxOutput + 1 - out.size());
        const size_t before = out.size();
        out.resize(before + room);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(room);
        rc = inflate(&stream, Z_NO_FLUSH);
        // Trimmed to what inflate really wrote, so out.size() stays exact for the limit tests.
        out.resize(before + (room - stream.avail_out));
        if (rc == Z_BUF_ERROR && stream.avail_in == 0)
            break; // input ended before the member did
    }
    // Bytes after the member, a second member included, make the input invalid.
    const bool whole = rc == Z_STREAM_END && stream.avail_in == 0 && out.size() <= maxOutput;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return out;
}

} // namespace kwo::platform
