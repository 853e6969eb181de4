// The visitor a record's Fields() is called with (see ISerializable.h).
//
// Writing appends the text straight to the output (no JSON tree in between:
// a list of thousands of records would otherwise pay for a tree node and a
// key copy per field, then walk the tree again to print it). Scalars that
// need escaping or number formatting go through nlohmann's own printer, so
// the text is byte for byte what printing the tree would give. A record
// that names one field twice falls back to the tree, whose object keeps the
// first position and the last value. Reading runs two passes over
// the parsed text: a check pass that touches nothing and fails on a member of
// the wrong type, then a read pass that cannot fail. So a failed load leaves
// the record exactly as it was, without copying the record first.
//
// Supported field types: bool, integers (range-checked on read), float and
// double, std::string, enumerations (as their integer), nested records,
// std::shared_ptr of a record (null is JSON null) and std::vector of any of
// these. Records inside lists must be default-constructible.
#pragma once

#include "platform/base/Prefetch.h"
#include "platform/data/ISerializable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kwo::platform {

namespace json_detail {

template <class T> struct IsVector : std::false_type {
};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {
};

template <class T> struct IsSharedPtr : std::false_type {
};
template <class E> struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {
};

template <class T>
concept Record = std::derived_from<T, ISerializable>;

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

} // namespace json_detail

class JsonFields {
public:
    template <class T> void operator()(std::string_view name, T& value);
    // Whether this visit writes the record out rather than checks or reads
    // it in; a record that keeps its texts in a form of its own writes them
    // with WriteView and reads them through plain strings.
    bool Writing() const { return mMode == Mode::Write || mMode == Mode::Text; }
    bool Reading() const { return mMode == Mode::Read; }
    // A text member written from a view; nothing unless Writing().
    void WriteView(std::string_view name, std::string_view value);

private:
    friend class JsonSerializer;
    enum class Mode { Write, Text, Check, Read };

    explicit JsonFields(nlohmann::ordered_json& out)
        : mMode(Mode::Write)
        , mOut(&out)
    {
    }
    explicit JsonFields(std::string& text)
        : mMode(Mode::Text)
        , mText(&text)
    {
    }
    JsonFields(Mode mode, nlohmann::ordered_json& in)
        : mMode(mode)
        , mIn(&in)
    {
    }

    template <class T> static nlohmann::ordered_json Write(T& value);
    // Appends value's text; false when a record inside names a field twice.
    template <class T> [[nodiscard]] static bool WriteText(T& value, std::string& text);
    static void WriteTextString(std::string_view value, std::string& text);
    // The separator, name and colon of the next member of a text object;
    // false (and the visit failed) for a name given twice.
    [[nodiscard]] bool BeginTextMember(std::string_view name);
    static void WriteTextScalar(const nlohmann::ordered_json& value, std::string& text);
    template <class T> static bool Check(const nlohmann::ordered_json& in, T& sample);
    template <class T> static void Read(nlohmann::ordered_json& in, T& value);

    static nlohmann::ordered_json WriteRecord(ISerializable& record);
    [[nodiscard]] static bool WriteRecordText(ISerializable& record, std::string& text);
    static bool CheckRecord(const nlohmann::ordered_json& in, ISerializable& sample);
    static void ReadRecord(nlohmann::ordered_json& in, ISerializable& record);

    Mode mMode;
    nlohmann::ordered_json* mOut = nullptr;
    nlohmann::ordered_json* mIn = nullptr;
    std::string* mText = nullptr;
    // The names written so far into this object, to catch a repeated one;
    // records list a handful of fields, so a short inline table does.
    static constexpr size_t mcInlineNames = 8;
    std::array<std::string_view, mcInlineNames> mNames{};
    size_t mNameCount = 0;
    std::vector<std::string_view> mMoreNames;
    bool mOk = true;
};

template <class T> void JsonFields::operator()(std::string_view name, T& value)
{
    if (mMode == Mode::Write) {
        (*mOut)[std::string(name)] = Write(value);
        return;
    }
    if (!mOk)
        return;
    if (mMode == Mode::Text) {
        if (BeginTextMember(name))
            mOk = WriteText(value, *mText);
        return;
    }
    auto it = mIn->find(name);
    if (it == mIn->end())
        return; // a missing member keeps the current value
    if (mMode == Mode::Check)
        mOk = Check(*it, value);
    else
        Read(*it, value);
}

template <class T> nlohmann::ordered_json JsonFields::Write(T& value)
{
    using namespace json_detail;
    if constexpr (std::same_as<T, bool> || Integer<T> || std::same_as<T, std::string>) {
        return value;
    } else if constexpr (std::floating_point<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (Record<T>) {
        return WriteRecord(value);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!value)
            return nullptr;
        return Write(*value);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        auto& elements = array.template get_ref<nlohmann::ordered_json::array_t&>();
        elements.reserve(value.size());
        if constexpr (std::same_as<E, bool>) {
            for (bool b : value)
                elements.emplace_back(b);
        } else {
            for (E& e : value)
                elements.push_back(Write(e));
        }
        return array;
    } else {
        static_assert(sizeof(T) == 0, "JsonFields: unsupported field type");
    }
}

template <class T> bool JsonFields::WriteText(T& value, std::string& text)
{
    using namespace json_detail;
    if constexpr (std::same_as<T, bool>) {
        text.append(value ? "true" : "false");
        return true;
    } else if constexpr (std::same_as<T, std::string>) {
        WriteTextString(value, text);
        return true;
    } else if constexpr (Integer<T> || std::floating_point<T> || std::is_enum_v<T>) {
        WriteTextScalar(Write(value), text);
        return true;
    } else if constexpr (Record<T>) {
        return WriteRecordText(value, text);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!value) {
            text.append("null");
            return true;
        }
        return WriteText(*value, text);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        text.push_back('[');
        bool first = true;
        if constexpr (std::same_as<E, bool>) {
            for (bool b : value) {
                if (!first)
                    text.push_back(',');
                first = false;
                text.append(b ? "true" : "false");
            }
        } else {
            for (size_t i = 0; i < value.size(); ++i) {
                if constexpr (IsSharedPtr<E>::value)
                    PrefetchPointee(value, i + kPrefetchDistance);
                if (!first)
                    text.push_back(',');
                first = false;
                if (!WriteText(value[i], text))
                    return false;
            }
        }
        text.push_back(']');
        return true;
    } else {
        static_assert(sizeof(T) == 0, "JsonFields: unsupported field type");
    }
}

template <class T> bool JsonFields::Check(const nlohmann::ordered_json& in, T& sample)
{
    using namespace json_detail;
    if constexpr (std::same_as<T, bool>) {
        return in.is_boolean();
    } else if constexpr (Integer<T>) {
        if (in.is_number_unsigned())
            return std::in_range<T>(in.template get<uint64_t>());
        if (in.is_number_integer())
            return std::in_range<T>(in.template get<int64_t>());
        return false;
    } else if constexpr (std::floating_point<T>) {
        // The writer turns NaN and infinities into null; reading them back
        // as NaN keeps such a record loadable.
        return in.is_number() || in.is_null();
    } else if constexpr (std::same_as<T, std::string>) {
        return in.is_string();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        return Check(in, raw);
    } else if constexpr (Record<T>) {
        return CheckRecord(in, sample);
    } else if constexpr (IsSharedPtr<T>::value) {
        using R = typename T::element_type;
        if (in.is_null())
            return true;
        if (sample)
            return Check(in, *sample);
        R prototype{};
        return Check(in, prototype);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        if (!in.is_array())
            return false;
        // Elements are checked against one default element; for records that
        // is the field list, for scalars only the type matters.
        E prototype{};
        for (const auto& element : in) {
            if (!Check(element, prototype))
                return false;
        }
        return true;
    } else {
        static_assert(sizeof(T) == 0, "JsonFields: unsupported field type");
    }
}

template <class T> void JsonFields::Read(nlohmann::ordered_json& in, T& value)
{
    using namespace json_detail;
    if constexpr (std::same_as<T, bool>) {
        value = in.template get<bool>();
    } else if constexpr (Integer<T>) {
        if (in.is_number_unsigned())
            value = static_cast<T>(in.template get<uint64_t>());
        else
            value = static_cast<T>(in.template get<int64_t>());
    } else if constexpr (std::floating_point<T>) {
        value
            = in.is_null() ? std::numeric_limits<T>::quiet_NaN() : static_cast<T>(in.template get<double>());
    } else if constexpr (std::same_as<T, std::string>) {
        // The parsed document is ours and thrown away afterwards, so the text
        // is moved, not copied.
        value = std::move(in.template get_ref<std::string&>());
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        Read(in, raw);
        value = static_cast<T>(raw);
    } else if constexpr (Record<T>) {
        ReadRecord(in, value);
    } else if constexpr (IsSharedPtr<T>::value) {
        using R = typename T::element_type;
        if (in.is_null()) {
            value.reset();
            return;
        }
        auto fresh = std::make_shared<R>();
        Read(in, *fresh);
        value = std::move(fresh);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        T result;
        result.reserve(in.size());
        for (auto& element : in) {
            E item{};
            Read(element, item);
            result.push_back(std::move(item));
        }
        value = std::move(result);
    } else {
        static_assert(sizeof(T) == 0, "JsonFields: unsupported field type");
    }
}

} // namespace kwo::platform
