// Decodes any JSON text into generic values, for data whose shape is not a
// record type: objects become hash tables from text keys to values, arrays
// lists, strings text, numbers doubles, true and false booleans and null no
// value.
//
//   bool ok = false;
//   JsonValue v = JsonMapper::JsonDecode(R"({"a": [1, 2.5]})", ok);
//   double x = v.AsObject()->at("a").AsArray()->at(1).AsNumber();
//
// A small recursive-descent reader over the text's 16-bit units, lenient
// where the formats it was written for were sloppy: commas between members
// and elements are optional and a trailing one is accepted, a key's opening
// character need not be a quote, an unknown escape is dropped, a later
// duplicate key replaces the earlier value, text after the value is
// ignored. Hostile input is bounded: nesting deeper than kMaxDepth and
// texts over kMaxInputBytes are errors, so neither the stack nor memory
// can be exhausted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kwo {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::unordered_map<std::string, JsonValue>;

// One decoded value; a default-made value is none (JSON null, or nothing).
class JsonValue {
public:
    JsonValue() = default;
    explicit JsonValue(bool b)
        : mValue(b)
    {
    }
    explicit JsonValue(double d)
        : mValue(d)
    {
    }
    explicit JsonValue(std::string s)
        : mValue(std::move(s))
    {
    }
    explicit JsonValue(JsonArray a)
        : mValue(std::make_shared<JsonArray>(std::move(a)))
    {
    }
    explicit JsonValue(JsonObject o)
        : mValue(std::make_shared<JsonObject>(std::move(o)))
    {
    }

    bool IsNone() const { return std::holds_alternative<std::monostate>(mValue); }
    bool IsBool() const { return std::holds_alternative<bool>(mValue); }
    bool IsNumber() const { return std::holds_alternative<double>(mValue); }
    bool IsString() const { return std::holds_alternative<std::string>(mValue); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<JsonArray>>(mValue); }
    bool IsObject() const { return std::holds_alternative<std::shared_ptr<JsonObject>>(mValue); }

    // The value as that type; false, 0, "" or null when it is another.
    bool AsBool() const;
    double AsNumber() const;
    const std::string& AsString() const;
    const JsonArray* AsArray() const;
    const JsonObject* AsObject() const;

    // Deep comparison (tests compare decoded trees with expected ones).
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    // Lists and tables are held by pointer: the value type is incomplete
    // inside its own definition.
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<JsonArray>,
        std::shared_ptr<JsonObject>>
        mValue;
};

class JsonMapper {
public:
    static constexpr int32_t TOKEN_NONE = 0;
    static constexpr int32_t TOKEN_CURLY_OPEN = 1;
    static constexpr int32_t TOKEN_CURLY_CLOSE = 2;
    static constexpr int32_t TOKEN_SQUARED_OPEN = 3;
    static constexpr int32_t TOKEN_SQUARED_CLOSE = 4;
    static constexpr int32_t TOKEN_COLON = 5;
    static constexpr int32_t TOKEN_COMMA = 6;
    static constexpr int32_t TOKEN_STRING = 7;
    static constexpr int32_t TOKEN_NUMBER = 8;
    static constexpr int32_t TOKEN_TRUE = 9;
    static constexpr int32_t TOKEN_FALSE = 10;
    static constexpr int32_t TOKEN_NULL = 11;
    static constexpr size_t BUILDER_CAPACITY = 2000;

    static constexpr int kMaxDepth = 512;
    static constexpr size_t kMaxInputBytes = 64u * 1024 * 1024;

    // The decoded value; none on error.
    [[nodiscard]] static JsonValue JsonDecode(std::string_view json);
    // The same, telling whether decoding succeeded.
    [[nodiscard]] static JsonValue JsonDecode(std::string_view json, bool& success);
};

} // namespace kwo
