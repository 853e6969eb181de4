// Builds a URL of named, typed arguments, opens it with the platform's URL
// service and reads such arguments back, to hand small values to another
// app or to this one through its own scheme:
//
//   OpenUrlScript::SetScheme("kwopin");
//   OpenUrlScript::SetSchemeSpecificPart("Level", int32_t{3});
//   OpenUrlScript::AddSchemeSpecificPart("Color", Color::RED);
//   OpenUrlScript::GetUrl();   // "kwopin:///mLevel/i3/mColor/sRED"
//   OpenUrlScript::DeserializeUrl<int32_t>(url, "Level");   // 3
//
// Each argument is "/m" + name + "/" + segment: "s" + member name for an
// enumeration (EnumNames.h), "s" + text, "i" + decimal for int32_t, "b" +
// decimal for a byte and once per element for a byte vector, and an empty
// segment for any other type. A text is percent-encoded where it holds
// '%', '/', '?', '#', blanks, control or non-ASCII bytes, so that a slash
// cannot cut it and the URL service does not refuse it; plain texts read
// as before ("abc" travels as "sabc"). The scheme and the specific part
// belong to the current app. Opening goes through platform::OS::OpenUrl,
// which refuses every scheme the app has not allowed.
#pragma once

#include "platform/base/PerApp.h"
#include "util/EnumNames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kwo {

class OpenUrlScript {
public:
    static void SetScheme(std::string_view scheme) { msScheme = std::string(scheme); }
    // Verbatim.
    static void SetSchemeSpecificPart(std::string_view specificPart)
    {
        msSpecificPart = std::string(specificPart);
    }
    template <class T> static void SetSchemeSpecificPart(std::string_view messageName, const T& obj)
    {
        msSpecificPart = std::string();
        AddSchemeSpecificPart(messageName, obj);
    }
    // Nothing for an empty name.
    template <class T> static void AddSchemeSpecificPart(std::string_view messageName, const T& obj)
    {
        if (messageName.empty())
            return;
        std::string& part = msSpecificPart;
        part += "/m";
        part += messageName;
        part += '/';
        part += Segment(obj);
    }

    static std::string GetUrl() { return msScheme.Value() + "://" + msSpecificPart.Value(); }
    static std::string GetScheme() { return msScheme; }
    static std::string GetSchemeSpecificPart() { return msSpecificPart; }
    // Nothing with an empty scheme; false when nothing was opened.
    static bool OpenUrl();

    // The value after "m" + messageName, read as T (std::string, int32_t,
    // uint8_t, std::vector<uint8_t> or a named enumeration); none when the
    // name or its segment is absent or the segment is no such value.
    template <class T>
    [[nodiscard]] static std::optional<T> DeserializeUrl(std::string_view url, std::string_view messageName)
    {
        const std::optional<std::string_view> segment = SegmentAfter(url, messageName);
        if (!segment || segment->empty())
            return std::nullopt;
        const char kind = segment->front();
        const std::string_view rest = segment->substr(1);
        if constexpr (NamedEnum<T>) {
            return kind == 's' ? EnumFromName<T>(PercentDecoded(rest)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return kind == 's' ? std::optional<std::string>(PercentDecoded(rest)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, int32_t>) {
            return kind == 'i' ? ReadInt32(rest) : std::nullopt;
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            return kind == 'b' ? ReadByte(rest) : std::nullopt;
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
            return kind == 'b' ? ReadBytes(rest) : std::nullopt;
        } else {
            return std::nullopt;
        }
    }

    // The text as it travels in a segment (without the "s").
    static std::string PercentEncoded(std::string_view text);
    static std::string PercentDecoded(std::string_view text);

private:
    template <class T> static std::string Segment(const T& obj)
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (NamedEnum<U>) {
            const std::string_view name = EnumName(obj);
            return "s"
                + (name.empty() ? std::to_string(static_cast<std::underlying_type_t<U>>(obj))
                                : std::string(name));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return "s" + PercentEncoded(std::string_view(obj));
        } else if constexpr (std::is_same_v<U, int32_t>) {
            return "i" + std::to_string(obj);
        } else if constexpr (std::is_same_v<U, uint8_t>) {
            return "b" + std::to_string(obj);
        } else if constexpr (std::is_convertible_v<const T&, std::span<const uint8_t>>) {
            return ByteSegment(std::span<const uint8_t>(obj));
        } else {
            return "";
        }
    }
    static std::string ByteSegment(std::span<const uint8_t> bytes);
    static std::optional<std::string_view> SegmentAfter(std::string_view url, std::string_view messageName);
    static std::optional<int32_t> ReadInt32(std::string_view digits);
    static std::optional<uint8_t> ReadByte(std::string_view digits);
    static std::optional<std::vector<uint8_t>> ReadBytes(std::string_view text);

    static inline platform::PerApp<std::string> msScheme;
    static inline platform::PerApp<std::string> msSpecificPart;
};

} // namespace kwo
