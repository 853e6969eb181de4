/*
 * Splits delimited text into records of fields, by two routes meant to give the same result. An
 * ASCII delimiter and qualifier take the byte route, which edits one copy of the text in place and
 * notes each field as a pair of offsets; other characters take the UTF-16 route, which reads unit
 * by unit through Records and converts every field back to UTF-8. ParseTable returns the compact
 * table, while Parse and ParseOptional return separate strings. A change to the quoting, blank or
 * line end rules has to be made in both routes.
 */
#include "i18n/CsvParser.h"

#include "util/Utf16.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwo {

CsvParser::Records::Records(StringReader& reader, char16_t delimiter, char16_t qualifier)
    : mReader(reader)
    , mDelimiter(delimiter)
    , mQualifier(qualifier)
{
}

// Fills the caller's vector with one record and returns false once the text is used up. The buffer
// holds the field being read, and the quote flag decides whether delimiters and line ends are text
// or structure.
bool CsvParser::Records::Next(std::vector<std::u16string>& record)
{
    record.clear();
    while (mReader.Peek() != -1) {
        const auto c = static_cast<char16_t>(mReader.Read());
        // A carriage return counts as a line end just when a line feed follows; a lone one is
        // handled like other characters further down.
        if (c == u'\n' || (c == u'\r' && mReader.Peek() == u'\n')) {
            const bool pair = c == u'\r';
            if (pair)
                mReader.Read();
            if (mInQuotes) {
                if (pair)
                    mBuffer += u'\r';
                mBuffer += u'\n';
                continue;
            }
            // A line with neither fields nor text gives no record, and so does a line holding just
            // an empty quoted field. After "a," the record already has a field, so an empty second
            // one is added.
            if (!record.empty() || !mBuffer.empty()) {
                record.push_back(mBuffer);
                mBuffer.clear();
            }
            if (!record.empty())
                return true;
            continue;
        }
        // An empty buffer outside quotes means the field has not begun: leading white space is
        // dropped and a qualifier opens quotes. White space after the first character is kept.
        if (mBuffer.empty() && !mInQuotes) {
            if (c == mQualifier)
                mInQuotes = true;
            else if (c == mDelimiter)
                record.emplace_back();
            else if (!IsWhiteSpace(c))
                mBuffer += c;
            continue;
        }
        if (c == mDelimiter) {
            if (mInQuotes) {
                mBuffer += c;
            } else {
                record.push_back(mBuffer);
                mBuffer.clear();
            }
            continue;
        }
        if (c == mQualifier) {
            // Inside an unquoted field a qualifier is plain text, so a"b stays as it is. In quotes
            // a doubled one stands for one, and a single one closes. Text after the closing
            // qualifier still joins the field: "a"b gives ab.
            if (!mInQuotes) {
                mBuffer += c;
            } else if (mReader.Peek() == mQualifier) {
                mReader.Read();
                mBuffer += c;
            } else {
                mInQuotes = false;
            }
            continue;
        }
        mBuffer += c;
    }
    // The last record may lack a line end. If a quote is still open here, everything after it has
    // become the last field.
    if (!record.empty() || !mBuffer.empty()) {
        record.push_back(mBuffer);
        mBuffer.clear();
    }
    return !record.empty();
}

std::vector<CsvRecord> CsvParser::ParseUtf16(std::string_view text, char16_t delimiter, char16_t qualifier)
{
    const std::u16string units = ToUtf16(text);
    StringReader reader(units);
    Records records(reader, delimiter, qualifier);
    std::vector<CsvRecord> out;
    std::vector<std::u16string> record;
    while (records.Next(record)) {
        CsvRecord& fields = out.emplace_back();
        fields.reserve(record.size());
        for (const std::u16string& field : record)
            fields.push_back(ToUtf8(field));
    }
    return out;
}

namespace {

// Finds the next line end, delimiter or qualifier, 64 bytes at a time: the
// bytes between them are copied in one piece.
class SpecialScanner {
public:
    SpecialScanner(std::string_view text, char delimiter, char qualifier)
        : mText(text)
        , mDelimiter(delimiter)
        , mQualifier(qualifier)
    {
        // Indexed through unsigned char, because a plain char may be negative for bytes from 0x80
        // up.
        mSpecial[static_cast<unsigned char>('\n')] = true;
        mSpecial[static_cast<unsigned char>('\r')] = true;
        mSpecial[static_cast<unsigned char>(delimiter)] = true;
        mSpecial[static_cast<unsigned char>(qualifier)] = true;
    }
    bool IsSpecial(char c) const { return mSpecial[static_cast<unsigned char>(c)]; }

    // The first special byte at or after i, or the text's size.
    size_t Next(size_t i)
    {
        size_t block = i >> 6;
        // Clears the hits before i. For i = 70 the block is 1 and the shift 6, which drops bytes
        // 64 to 69.
        uint64_t mask = MaskOf(block) & (~uint64_t{0} << (i & 63));
        while (mask == 0) {
            ++block;
            if (block * 64 >= mText.size())
                return mText.size();
            mask = MaskOf(block);
        }
        // The loop has left the mask non-zero, which the count of trailing zeros requires; its
        // result is the offset of the first hit in the block.
        return block * 64 + static_cast<size_t>(__builtin_ctzll(mask));
    }

private:
    // Bit k stands for byte k of the block. The last mask is remembered, since short fields cause
    // several searches in the same 64 bytes.
    uint64_t MaskOf(size_t block)
    {
        if (block == mBlock)
            return mMask;
        mBlock = block;
        const size_t start = block * 64;
        uint64_t mask = 0;
#if defined(__SSE2__)
        // The vector loads read a full 64 bytes, so a shorter tail goes to the byte loop, which
        // also serves builds without SSE2.
        if (start + 64 <= mText.size()) {
            const __m128i nl = _mm_set1_epi8('\n');
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i d = _mm_set1_epi8(mDelimiter);
            const __m128i q = _mm_set1_epi8(mQualifier);
            for (int k = 0; k < 4; ++k) {
                const __m128i v
                    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mText.data() + start + 16 * k));
                const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nl), _mm_cmpeq_epi8(v, cr)),
                    _mm_or_si128(_mm_cmpeq_epi8(v, d), _mm_cmpeq_epi8(v, q)));
                // Each load yields 16 bits; they are widened to 64 before the shift, which reaches
                // 48 for the fourth load.
                mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
            }
            mMask = mask;
            return mask;
        }
#endif
        const size_t end = std::min(mText.size(), start + 64);
        for (size_t i = start; i < end; ++i)
            if (IsSpecial(mText[i]))
                mask |= uint64_t{1} << (i - start);
        mMask = mask;
        return mask;
    }

    std::string_view mText;
    char mDelimiter;
    char mQualifier;
    std::array<bool, 256> mSpecial{};
    // A block number no text reaches, so the first call computes its mask.
    size_t mBlock = ~size_t{0};
    uint64_t mMask = 0;
};

bool IsAsciiBlank(char c)
{
    // The White_Space characters below 0x80 other than the line feed,
    // which ends a record before this is asked.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// The same rules as Records::Next, on UTF-8 bytes with an ASCII delimiter
// and qualifier. The table's block starts as a copy of the text and fields
// are ranges of it: a field that loses nothing inside (most of a language
// table) is never copied again; one that drops a qualifier or a doubled
// one moves the rest of its bytes down in place, which never overtakes
// the reading.
// Flattened: the compiler left the vectors' push_back out of line, and those
// calls took a fifth of a language table's parse.
__attribute__((flatten)) CsvTable CsvParser::ParseUtf8(std::string_view text, char delimiter, char qualifier)
{
    CsvTable table;
    const size_t n = text.size();
    table.mData.reset(new char[n + 1]);
    char* buf = table.mData.get();
    std::memcpy(buf, text.data(), n);
    // Starting guesses of a field per 16 bytes and a record per 64; the vectors grow if the text
    // has more.
    table.mFieldBegins.reserve(n / 16 + 4);
    table.mFieldEnds.reserve(n / 16 + 4);
    table.mRecordEnds.reserve(n / 64 + 4);
    // The scanner reads the caller's text, not the buffer being edited, so its remembered mask
    // stays valid while bytes are moved.
    SpecialScanner scanner(text, delimiter, qualifier);

    // Throughout the loop fieldBegin <= w <= r. The field's text so far is [fieldBegin, w), and
    // bytes from r on are still as in the input.
    size_t r = 0; // next byte to read
    size_t w = 0; // end of the current field's text
    size_t fieldBegin = 0; // start of the current field's text
    size_t recordFields = 0;
    bool inQuotes = false;
    // Inlined: called for every field, and a call costs as much as the rest.
    const auto addField = [&]() __attribute__((always_inline))
    {
        table.mFieldBegins.push_back(fieldBegin);
        table.mFieldEnds.push_back(w);
        ++recordFields;
    };
    const auto deliver = [&]() __attribute__((always_inline))
    {
        // Stores the running total of fields: records of two and three fields give 2 and 5, so a
        // record begins where the one before ends.
        table.mRecordEnds.push_back(table.mFieldEnds.size());
        recordFields = 0;
    };
    // Keeps the `count` bytes just read (before r).
    const auto keep = [&](size_t count) __attribute__((always_inline))
    {
        // While nothing has been dropped, the bytes already lie in place and moving the end is
        // enough. Otherwise they shift down, with memmove because the ranges can overlap.
        if (w == r - count) {
            w = r;
        } else {
            std::memmove(buf + w, buf + r - count, count);
            w += count;
        }
    };

    while (r < n) {
        const char c = buf[r];
        const bool lineEnd = c == '\n' || (c == '\r' && r + 1 < n && buf[r + 1] == '\n');
        if (w == fieldBegin && !inQuotes && !lineEnd) {
            if (c == qualifier) {
                inQuotes = true;
                // The field's range starts behind the opening qualifier, so a quoted field with
                // nothing doubled inside needs no move.
                fieldBegin = w = ++r;
                continue;
            }
            if (c == delimiter) {
                addField();
                fieldBegin = w = ++r;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x80) {
                if (IsAsciiBlank(c)) {
                    fieldBegin = w = ++r;
                    continue;
                }
            } else {
                // Delimiter and qualifier are ASCII and cannot occur inside a multi-byte
                // character, so the whole character is taken at once, either dropped as leading
                // white space or made the start of the field.
                size_t at = r;
                const char32_t cp = DecodeUtf8(text, at);
                if (IsWhiteSpace(cp)) {
                    fieldBegin = w = at;
                } else {
                    fieldBegin = r;
                    w = at;
                }
                r = at;
                continue;
            }
            // After an empty pair of quotes w lies behind r, so the field's start is brought up to
            // the byte about to be read.
            fieldBegin = w = r;
        }
        if (!scanner.IsSpecial(c)) {
            const size_t start = r;
            const size_t end = scanner.Next(r);
            if (w == start) {
                w = end;
            } else {
                std::memmove(buf + w, buf + start, end - start);
                w += end - start;
            }
            r = end;
            continue;
        }
        // The special byte is consumed first, because keep counts back from r.
        ++r;
        if (lineEnd) {
            const bool pair = c == '\r';
            if (pair)
                ++r;
            if (inQuotes) {
                keep(pair ? 2 : 1);
                continue;
            }
            if (recordFields > 0 || w != fieldBegin)
                addField();
            if (recordFields > 0)
                deliver();
            fieldBegin = w = r;
            continue;
        }
        if (c == delimiter) {
            if (inQuotes) {
                keep(1);
            } else {
                addField();
                fieldBegin = w = r;
            }
            continue;
        }
        if (c == qualifier) {
            if (!inQuotes) {
                keep(1);
            } else if (r < n && buf[r] == qualifier) {
                // For "a""b" the first inner qualifier is kept at offset 3 and the second skipped,
                // so b moves from 4 to 3 + 1 - 0 = 4 less the gap.
                keep(1);
                ++r;
            } else {
                inQuotes = false;
            }
            continue;
        }
        // A lone carriage return inside a field.
        keep(1);
    }
    // The text may end without a line end, or inside open quotes; what has been gathered still
    // becomes the last field and record.
    if (recordFields > 0 || w != fieldBegin)
        addField();
    if (recordFields > 0)
        deliver();
    return table;
}

// Copies every field into its own string, so the result does not depend on the table's block.
std::vector<CsvRecord> CsvTable::ToRecords() const
{
    std::vector<CsvRecord> records;
    records.reserve(RecordCount());
    for (size_t r = 0; r < RecordCount(); ++r) {
        CsvRecord& record = records.emplace_back();
        record.reserve(FieldCount(r));
        for (size_t f = 0; f < FieldCount(r); ++f)
            record.emplace_back(Field(r, f));
    }
    return records;
}

CsvTable CsvParser::ParseTable(std::string_view text, char16_t delimiter, char16_t qualifier)
{
    // Characters below 0x80 are one byte in UTF-8, so they can be compared bytewise.
    if (delimiter < 0x80 && qualifier < 0x80)
        return ParseUtf8(text, static_cast<char>(delimiter), static_cast<char>(qualifier));
    // The 16-bit rules, gathered into one block.
    const std::vector<CsvRecord> records = ParseUtf16(text, delimiter, qualifier);
    CsvTable table;
    // The sizes are summed first so that one block holds all fields and the offsets stay valid
    // while it is filled.
    size_t total = 0;
    for (const CsvRecord& record : records)
        for (const std::string& field : record)
            total += field.size();
    table.mData.reset(new char[total + 1]);
    size_t length = 0;
    for (const CsvRecord& record : records) {
        for (const std::string& field : record) {
            std::memcpy(table.mData.get() + length, field.data(), field.size());
            // The begin is noted before the length grows and the end after it: fields ab and c
            // give 0 to 2 and 2 to 3.
            table.mFieldBegins.push_back(length);
            length += field.size();
            table.mFieldEnds.push_back(length);
        }
        table.mRecordEnds.push_back(table.mFieldEnds.size());
    }
    return table;
}

std::vector<CsvRecord> CsvParser::Parse(std::string_view text, char16_t delimiter, char16_t qualifier)
{
    if (delimiter < 0x80 && qualifier < 0x80)
        return ParseUtf8(text, static_cast<char>(delimiter), static_cast<char>(qualifier)).ToRecords();
    return ParseUtf16(text, delimiter, qualifier);
}

std::vector<CsvRecord> CsvParser::ParseOptional(
    const std::optional<std::string>& text, char16_t delimiter, char16_t qualifier)
{
    // No text gives the same empty result as an empty text.
    if (!text)
        return {};
    return Parse(std::string_view(*text), delimiter, qualifier);
}

} // namespace kwo
