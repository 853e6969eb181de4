/*
 * Orders place-number texts with one ICU collator, either pair by pair through Compare or through
 * SortKey, whose byte strings are compared later without ICU. Both get the collator from
 * SharedCollator and fall back to the raw bytes of the text when it could not be opened, so the
 * two ways still agree with each other.
 */
#include "store/PlaceNrCollator.h"

#include "platform/base/Log.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace kwo {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* SharedCollator()
{
    // Opened on the first call only; a failure is logged once and leaves a null pointer, which
    // later calls get as well without another attempt.
    static std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("de", &status);
        if (U_FAILURE(status)) {
            platform::Log::Error(
                std::string("PlaceNrCollator: ICU collator unavailable: ") + u_errorName(status));
            if (c)
                ucol_close(c);
            c = nullptr;
        }
        return std::unique_ptr<UCollator, CollatorCloser>(c);
    }();
    return collator.get();
}

std::u16string ToUtf16(std::string_view text)
{
    // UTF-16 needs no more units than UTF-8 has bytes (one byte gives one unit, four bytes give
    // two), so this size is enough.
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
        text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    // A buffer filled to its last unit, as with pure ASCII, gives only a not-terminated warning,
    // which U_FAILURE does not count.
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(length));
    return out;
}

} // namespace

int PlaceNrCollator::Compare(std::string_view a, std::string_view b)
{
    UCollator* collator = SharedCollator();
    if (!collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()),
        b.data(), static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status))
        return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

bool PlaceNrCollator::IsAsciiDigits(std::string_view text)
{
    // An empty text passes as digits.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string PlaceNrCollator::SortKey(std::string_view text)
{
    UCollator* collator = SharedCollator();
    if (!collator)
        return std::string(text);
    const std::u16string wide = ToUtf16(text);
    const auto* source = reinterpret_cast<const UChar*>(wide.data());
    const auto sourceLength = static_cast<int32_t>(wide.size());
    std::string key(64, '\0');
    int32_t needed = ucol_getSortKey(collator, source, sourceLength, reinterpret_cast<uint8_t*>(key.data()),
        static_cast<int32_t>(key.size()));
    // ICU returns the full length even when the buffer is too small: a key of 100 bytes gives 100
    // here, and the second call fetches it whole.
    if (needed > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<size_t>(needed));
        needed = ucol_getSortKey(collator, source, sourceLength, reinterpret_cast<uint8_t*>(key.data()),
            static_cast<int32_t>(key.size()));
    }
    // The key ends in a zero byte that plain byte comparison does not need.
    key.resize(needed > 0 ? static_cast<size_t>(needed - 1) : 0);
    return key;
}

} // namespace kwo
