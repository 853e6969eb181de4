/*
 * Wraps libsodium's codec so that results carry no terminating NUL and leftover text fails a
 * decode. Base64Decode only sizes a buffer with Base64DecodedBound and trims it; the checks are
 * all in Base64DecodeTo.
 */
#include "platform/crypto/Base64.h"

#include <sodium.h>

namespace kwo::platform {

std::string Base64Encode(std::span<const uint8_t> data)
{
    if (data.empty())
        return {};
    // The length includes the NUL: 4 bytes need 8 characters, so 9 here and 8 after the trim.
    const size_t size = sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(size, '\0');
    sodium_bin2base64(out.data(), size, data.data(), data.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(size - 1); // the encoder writes a terminating NUL
    return out;
}

void Base64EncodeAppend(std::span<const uint8_t> data, std::string& out)
{
    if (data.empty())
        return;
    // `data` must not point into `out`, since the resize may move the string's storage.
    const size_t start = out.size();
    const size_t size = sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(start + size);
    sodium_bin2base64(out.data() + start, size, data.data(), data.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(start + size - 1); // the encoder writes a terminating NUL
}

std::string Base64Encode(std::string_view text)
{
    return Base64Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<size_t> Base64DecodeTo(std::string_view text, std::span<uint8_t> out)
{
    // Blanks count towards the bound, so a text with line breaks needs more room than it fills.
    if (out.size() < Base64DecodedBound(text.size()))
        return std::nullopt;
    size_t size = 0;
    const char* end = nullptr;
    // Because `end` is passed, libsodium reports where it stopped instead of failing on leftover
    // text; success alone does not prove the text valid.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &size, &end,
            sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return std::nullopt;
    // The decoder stops at the first character it cannot use; anything left
    // over other than blanks makes the text invalid.
    for (const char* p = end; p && p < text.data() + text.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return std::nullopt;
    }
    return size;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    std::vector<uint8_t> out(Base64DecodedBound(text.size()));
    const auto size = Base64DecodeTo(text, out);
    if (!size)
        return std::nullopt;
    out.resize(*size);
    return out;
}

} // namespace kwo::platform
