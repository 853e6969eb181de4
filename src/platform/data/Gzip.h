// gzip (RFC 1952) compression of a whole buffer, over zlib.
//
// GzipCompress writes one member with default compression. GzipDecompress
// reads exactly one member: truncated or corrupt data, bytes after the
// member, or output beyond `maxOutput` give nullopt. The output grows as the
// data inflates, never to a size announced by the input, so a tiny
// "decompression bomb" costs at most `maxOutput` bytes of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kwo::platform {

inline constexpr size_t kGzipDefaultMaxOutput = size_t{64} << 20;

[[nodiscard]] std::optional<std::vector<uint8_t>> GzipCompress(std::span<const uint8_t> data);
[[nodiscard]] std::optional<std::vector<uint8_t>> GzipDecompress(
    std::span<const uint8_t> data, size_t maxOutput = kGzipDefaultMaxOutput);

} // namespace kwo::platform
