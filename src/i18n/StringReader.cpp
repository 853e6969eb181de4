/*
 * Walks a view of 16-bit units by index, without copying the text, so its owner must outlive the
 * reader.
 */
#include "i18n/StringReader.h"

#include <limits>

namespace kwo {

// The cap keeps mIndex + 1 within 32 bits even at the end, where mIndex equals the size.
StringReader::StringReader(std::u16string_view str)
    : mString(str.substr(0, static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1)))
    , mHasString(true)
{
}

int StringReader::Peek() const
{
    if (!mHasString)
        return -1;
    const auto next = static_cast<size_t>(mIndex + 1);
    return next < mString.size() ? mString[next] : -1;
}

int StringReader::Read()
{
    if (!mHasString)
        return -1;
    const auto next = static_cast<size_t>(mIndex + 1);
    if (next >= mString.size()) {
        mIndex = static_cast<int32_t>(mString.size());
        return -1;
    }
    mIndex = static_cast<int32_t>(next);
    return mString[next];
}

} // namespace kwo
