#include "util/JsonMapper.h"

#include "util/Hex.h"
#include "util/Utf16.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace kwo {

bool JsonValue::AsBool() const
{
    const bool* b = std::get_if<bool>(&mValue);
    return b && *b;
}

double JsonValue::AsNumber() const
{
    const double* d = std::get_if<double>(&mValue);
    return d ? *d : 0.0;
}

const std::string& JsonValue::AsString() const
{
    // The result is a reference, so the fallback has to outlive the call.
    static const std::string empty;
    const std::string* s = std::get_if<std::string>(&mValue);
    return s ? *s : empty;
}

const JsonArray* JsonValue::AsArray() const
{
    // The pointer stays owned by the value and its copies, which share one array; it is valid only
    // while one of them still holds it.
    const auto* a = std::get_if<std::shared_ptr<JsonArray>>(&mValue);
    return a ? a->get() : nullptr;
}

const JsonObject* JsonValue::AsObject() const
{
    const auto* o = std::get_if<std::shared_ptr<JsonObject>>(&mValue);
    return o ? o->get() : nullptr;
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    // Different types are never equal, so false does not match 0. It also means that b's pointer
    // below is not null whenever a's is.
    if (a.mValue.index() != b.mValue.index())
        return false;
    // Comparing the variants directly would compare the shared pointers' addresses; going through
    // the containers compares the contents, level by level.
    if (const JsonArray* x = a.AsArray())
        return *x == *b.AsArray();
    if (const JsonObject* x = a.AsObject())
        return *x == *b.AsObject();
    return a.mValue == b.mValue;
}

namespace {

class Decoder {
public:
    explicit Decoder(std::u16string_view json)
        : mJson(json)
    {
    }

    // Every failure clears mSuccess and unwinds with none.
    JsonValue ParseValue()
    {
        // Peeking leaves the position before the token, because ParseString and ParseNumber must
        // read it from its first character. The word cases have nothing more to read and consume
        // their token here.
        switch (LookAhead()) {
        case JsonMapper::TOKEN_STRING:
            return ParseStringValue();
        case JsonMapper::TOKEN_NUMBER:
            return ParseNumber();
        case JsonMapper::TOKEN_CURLY_OPEN:
            return ParseObject();
        case JsonMapper::TOKEN_SQUARED_OPEN:
            return ParseArray();
        case JsonMapper::TOKEN_TRUE:
            NextToken();
            return JsonValue(true);
        case JsonMapper::TOKEN_FALSE:
            NextToken();
            return JsonValue(false);
        case JsonMapper::TOKEN_NULL:
            NextToken();
            return JsonValue();
        // Empty text, a stray closer, a colon, a comma or an unknown character ends up here.
        default:
            return Fail();
        }
    }

    bool mSuccess = true;

private:
    JsonValue Fail()
    {
        mSuccess = false;
        return JsonValue();
    }

    // The loop objects and arrays share: commas anywhere are skipped, the
    // closer ends it, the end of the text is an error, and anything else
    // is one more member or element (read by `element`, false on error).
    template <class Container, class Element> JsonValue ParseContainer(int32_t closer, Element element)
    {
        // Counts the containers open at this moment, not the total: siblings do not add up, since
        // a closer takes its level off again. The 513th nested level fails. An error leaves the
        // count raised, which does no harm because decoding ends there.
        if (++mDepth > JsonMapper::kMaxDepth)
            return Fail();
        NextToken();
        Container container;
        while (true) {
            const int32_t token = LookAhead();
            if (token == JsonMapper::TOKEN_NONE)
                return Fail();
            // Both "[1,,2,]" and "[1 2]" therefore give two elements.
            if (token == JsonMapper::TOKEN_COMMA) {
                NextToken();
                continue;
            }
            if (token == closer) {
                NextToken();
                --mDepth;
                return JsonValue(std::move(container));
            }
            // A closer of the wrong kind is not caught above: in "[1}" the brace goes to the
            // element reader, where ParseValue rejects it.
            if (!element(container) || !mSuccess)
                return Fail();
        }
    }

    JsonValue ParseObject()
    {
        return ParseContainer<JsonObject>(JsonMapper::TOKEN_CURLY_CLOSE, [this](JsonObject& table) {
            std::string key;
            // The order matters: the key has to be consumed before NextToken can see the colon.
            // ParseString reports failure only by its result, and ParseContainer then clears
            // mSuccess.
            if (!ParseString(key) || NextToken() != JsonMapper::TOKEN_COLON)
                return false;
            JsonValue value = ParseValue();
            // A later duplicate key replaces the earlier value.
            table.insert_or_assign(std::move(key), std::move(value));
            return mSuccess;
        });
    }

    JsonValue ParseArray()
    {
        return ParseContainer<JsonArray>(JsonMapper::TOKEN_SQUARED_CLOSE, [this](JsonArray& list) {
            // On failure this appends a none value, but the whole list is then discarded.
            list.push_back(ParseValue());
            return mSuccess;
        });
    }

    JsonValue ParseStringValue()
    {
        std::string s;
        if (!ParseString(s))
            return Fail();
        return JsonValue(std::move(s));
    }

    // Skips white space and the opening character, whatever it is.
    bool ParseString(std::string& out)
    {
        EatWhitespace();
        ++mIndex;
        std::u16string units;
        while (true) {
            if (mIndex >= mJson.size())
                return false;
            const char16_t c = mJson[mIndex++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                units += c;
                continue;
            }
            if (mIndex >= mJson.size())
                return false;
            const char16_t e = mJson[mIndex++];
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
                units += e;
                break;
            case u'b':
                units += u'\b';
                break;
            case u'f':
                units += u'\f';
                break;
            case u'n':
                units += u'\n';
                break;
            case u'r':
                units += u'\r';
                break;
            case u't':
                units += u'\t';
                break;
            case u'u': {
                if (mJson.size() - mIndex < 4)
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hex::DigitValue(mJson[mIndex + static_cast<size_t>(i)]);
                    if (d < 0)
                        return false;
                    code = code * 16 + d;
                }
                mIndex += 4;
                units += static_cast<char16_t>(code);
                break;
            }
            default:
                // An unknown escape drops both characters.
                break;
            }
        }
        // Two \u escapes of a surrogate pair join into one character here.
        out = ToUtf8(units);
        return true;
    }

    static bool IsNumberChar(char16_t c)
    {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    }

    JsonValue ParseNumber()
    {
        EatWhitespace();
        // The index is inclusive: for "-12.5," starting at 0 it is 4, and mIndex moves on to the
        // comma at 5.
        const size_t last = GetLastIndexOfNumber(mIndex);
        std::string digits;
        for (size_t i = mIndex; i <= last; ++i)
            digits += static_cast<char>(mJson[i]);
        mIndex = last + 1;
        std::string_view text(digits);
        // A plus sign is allowed once, before the number; from_chars takes
        // only the minus.
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
            if (!text.empty() && text.front() == '-')
                return Fail();
        }
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole run must form one number. "1-2" is collected as a single run, but from_chars
        // stops after the 1, so it is an error instead of two values. Leading zeros pass: "007"
        // gives 7.
        if (end != text.data() + text.size())
            return Fail();
        // from_chars leaves value untouched in this case, so without a second reading 1e999 would
        // come out as 0.
        if (error == std::errc::result_out_of_range) {
            // Too large gives infinity and too small zero, as the usual
            // readers answer, rather than an error.
            value = std::strtod(std::string(text).c_str(), nullptr);
        } else if (error != std::errc()) {
            return Fail();
        }
        return JsonValue(value);
    }

    // The character at index must belong to a number, or the result would lie before index.
    // ParseValue ensures this by calling ParseNumber only after seeing a minus or a digit.
    size_t GetLastIndexOfNumber(size_t index) const
    {
        size_t last = index;
        while (last < mJson.size() && IsNumberChar(mJson[last]))
            ++last;
        return last - 1;
    }

    void EatWhitespace()
    {
        while (mIndex < mJson.size()) {
            const char16_t c = mJson[mIndex];
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++mIndex;
        }
    }

    // Tokens are not stored, so each peek scans again; restoring mIndex is enough because
    // NextToken changes nothing else.
    int32_t LookAhead()
    {
        const size_t saved = mIndex;
        const int32_t token = NextToken();
        mIndex = saved;
        return token;
    }

    // Only the prefix is compared, so "[truefalse]" reads as two elements. The position moves only
    // on a match.
    bool Word(std::u16string_view word)
    {
        if (mJson.substr(mIndex).starts_with(word)) {
            mIndex += word.size();
            return true;
        }
        return false;
    }

    // For a string or number this steps over just the first character, so callers that need the
    // content must use LookAhead first. TOKEN_NONE stands for both the end of the text and an
    // unknown character.
    int32_t NextToken()
    {
        EatWhitespace();
        if (mIndex >= mJson.size())
            return JsonMapper::TOKEN_NONE;
        const char16_t c = mJson[mIndex];
        switch (c) {
        case u'{':
            ++mIndex;
            return JsonMapper::TOKEN_CURLY_OPEN;
        case u'}':
            ++mIndex;
            return JsonMapper::TOKEN_CURLY_CLOSE;
        case u'[':
            ++mIndex;
            return JsonMapper::TOKEN_SQUARED_OPEN;
        case u']':
            ++mIndex;
            return JsonMapper::TOKEN_SQUARED_CLOSE;
        case u':':
            ++mIndex;
            return JsonMapper::TOKEN_COLON;
        case u',':
            ++mIndex;
            return JsonMapper::TOKEN_COMMA;
        case u'"':
            ++mIndex;
            return JsonMapper::TOKEN_STRING;
        default:
            break;
        }
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            ++mIndex;
            return JsonMapper::TOKEN_NUMBER;
        }
        if (Word(u"true"))
            return JsonMapper::TOKEN_TRUE;
        if (Word(u"false"))
            return JsonMapper::TOKEN_FALSE;
        if (Word(u"null"))
            return JsonMapper::TOKEN_NULL;
        return JsonMapper::TOKEN_NONE;
    }

    // Does not own the text, which must outlive the decoder.
    std::u16string_view mJson;
    size_t mIndex = 0;
    int mDepth = 0;
};

} // namespace

JsonValue JsonMapper::JsonDecode(std::string_view json)
{
    bool success = false;
    // The flag is dropped, so callers of this form cannot tell an error from a JSON null.
    return JsonDecode(json, success);
}

JsonValue JsonMapper::JsonDecode(std::string_view json, bool& success)
{
    // Checked before the conversion, so an oversized text costs no second buffer; exactly
    // kMaxInputBytes is still accepted.
    if (json.size() > kMaxInputBytes) {
        success = false;
        return JsonValue();
    }
    // Must stay a named local, since the decoder keeps only a view of it.
    const std::u16string units = ToUtf16(json);
    Decoder decoder(units);
    JsonValue value = decoder.ParseValue();
    success = decoder.mSuccess;
    return success ? value : JsonValue();
}

} // namespace kwo
