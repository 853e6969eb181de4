// SHA-256 (FIPS 180-4) of bytes or of a text's bytes, over OpenSSL.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kwo::platform {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::span<const uint8_t> data);
Sha256Digest Sha256(std::string_view text);

// The same digest of a text fed in pieces, so a long text need never be
// held whole: a piece hashed while still in the cache costs less than
// writing out megabytes and reading them back.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void Update(std::string_view text);
    // The digest of everything fed so far; the stream is spent after it.
    Sha256Digest Finish();

private:
    struct Context;
    std::unique_ptr<Context> mContext;
};

} // namespace kwo::platform
