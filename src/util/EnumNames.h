// The member names of an enumeration, for the code that writes and reads
// them as text (URL arguments, language-table headers). C++ cannot list
// them itself, so an enumeration that is written by name says so once:
//
//   template <> struct EnumNames<Color> {
//       static constexpr std::array<std::pair<Color, std::string_view>, 2> kNames{
//           {{Color::RED, "RED"}, {Color::GREEN, "GREEN"}}};
//   };
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

namespace kwo {

template <class E> struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    EnumNames<E>::kNames;
};

// The member's name; empty for a value that has none.
template <NamedEnum E> constexpr std::string_view EnumName(E value)
{
    for (const auto& [member, name] : EnumNames<E>::kNames)
        if (member == value)
            return name;
    return {};
}

// The member of exactly that name, or none.
template <NamedEnum E> constexpr std::optional<E> EnumFromName(std::string_view text)
{
    for (const auto& [member, name] : EnumNames<E>::kNames)
        if (name == text)
            return member;
    return std::nullopt;
}

} // namespace kwo
