// A forward reader over one text in 16-bit units, with one unit of
// look-ahead: the CSV reader's input.
//
//   StringReader reader(u"a;b");
//   while (reader.Peek() != -1) { int c = reader.Read(); ... }
//
// A reader made without a text answers -1 at once. The position counts in
// 32 bits, so a text is read up to its first 2^31 - 2 units.
#pragma once

#include <cstdint>
#include <string_view>

namespace kwo {

class StringReader {
public:
    // A reader without a text.
    StringReader() = default;
    explicit StringReader(std::u16string_view str);

    // The unit after the current position, or -1 at the end; does not move.
    int Peek() const;
    // Moves one unit forward and answers it, or -1 at the end (the position
    // then stays one past the last unit).
    int Read();

private:
    std::u16string_view mString;
    bool mHasString = false;
    // The last unit read; -1 before the first.
    int32_t mIndex = -1;
};

} // namespace kwo
