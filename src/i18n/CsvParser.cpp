#include "i18n/CsvParser.h"

#include "util/Utf16.h"

#include <array>
#include <cstdint>

namespace kwo {

CsvParser::Records::Records(StringReader& reader, char16_t delimiter, char16_t qualifier)
    : mReader(reader)
    , mDelimiter(delimiter)
    , mQualifier(qualifier)
{
}

bool CsvParser::Records::Next(std::vector<std::u16string>& record)
{
    record.clear();
    while (mReader.Peek() != -1) {
        const auto c = static_cast<char16_t>(mReader.Read());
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
            if (!record.empty() || !mBuffer.empty()) {
                record.push_back(mBuffer);
                mBuffer.clear();
            }
            if (!record.empty())
                return true;
            continue;
        }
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

// The same rules as Records::Next, on UTF-8 bytes with an ASCII delimiter
// and qualifier. Runs of ordinary bytes are copied in one piece.
std::vector<CsvRecord> ParseUtf8(std::string_view text, char delimiter, char qualifier)
{
    std::array<bool, 256> special{};
    special[static_cast<unsigned char>('\n')] = true;
    special[static_cast<unsigned char>('\r')] = true;
    special[static_cast<unsigned char>(delimiter)] = true;
    special[static_cast<unsigned char>(qualifier)] = true;

    std::vector<CsvRecord> out;
    CsvRecord record;
    std::string buffer;
    bool inQuotes = false;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (buffer.empty() && !inQuotes && c != '\n' && !(c == '\r' && i + 1 < n && text[i + 1] == '\n')) {
            if (c == qualifier) {
                inQuotes = true;
                ++i;
                continue;
            }
            if (c == delimiter) {
                record.emplace_back();
                ++i;
                continue;
            }
            size_t at = i;
            const char32_t cp = static_cast<unsigned char>(c) < 0x80 ? (++at, static_cast<char32_t>(c))
                                                                     : DecodeUtf8(text, at);
            if (IsWhiteSpace(cp)) {
                i = at;
                continue;
            }
            buffer.append(text, i, at - i);
            i = at;
            continue;
        }
        if (!special[static_cast<unsigned char>(c)]) {
            size_t end = i + 1;
            while (end < n && !special[static_cast<unsigned char>(text[end])])
                ++end;
            buffer.append(text, i, end - i);
            i = end;
            continue;
        }
        ++i;
        if (c == '\n' || (c == '\r' && i < n && text[i] == '\n')) {
            const bool pair = c == '\r';
            if (pair)
                ++i;
            if (inQuotes) {
                buffer += pair ? "\r\n" : "\n";
                continue;
            }
            if (!record.empty() || !buffer.empty()) {
                record.push_back(buffer);
                buffer.clear();
            }
            if (!record.empty()) {
                out.push_back(std::move(record));
                record.clear();
            }
            continue;
        }
        if (c == delimiter) {
            if (inQuotes) {
                buffer += c;
            } else {
                record.push_back(buffer);
                buffer.clear();
            }
            continue;
        }
        if (c == qualifier) {
            if (!inQuotes) {
                buffer += c;
            } else if (i < n && text[i] == qualifier) {
                ++i;
                buffer += c;
            } else {
                inQuotes = false;
            }
            continue;
        }
        // A lone carriage return inside a field.
        buffer += c;
    }
    if (!record.empty() || !buffer.empty())
        record.push_back(buffer);
    if (!record.empty())
        out.push_back(std::move(record));
    return out;
}

} // namespace

std::vector<CsvRecord> CsvParser::Parse(std::string_view text, char16_t delimiter, char16_t qualifier)
{
    if (delimiter < 0x80 && qualifier < 0x80)
        return ParseUtf8(text, static_cast<char>(delimiter), static_cast<char>(qualifier));
    return ParseUtf16(text, delimiter, qualifier);
}

std::vector<CsvRecord> CsvParser::ParseOptional(
    const std::optional<std::string>& text, char16_t delimiter, char16_t qualifier)
{
    if (!text)
        return {};
    return Parse(std::string_view(*text), delimiter, qualifier);
}

} // namespace kwo
