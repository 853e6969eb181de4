/*
 * Finds a language by name with a linear search of kNames that treats ASCII capitals and small
 * letters alike.
 */
#include "util/LanguageId.h"

namespace kwo {

namespace {
char Lower(char c)
{
    // Plain arithmetic, independent of the locale: 'G' becomes 'g', and bytes outside A to Z pass
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::optional<LanguageId> LanguageFromName(std::string_view text)
{
    for (const auto& [member, name] : EnumNames<LanguageId>::kNames)
        if (EqualsIgnoreAsciiCase(name, text))
            return member;
    return std::nullopt;
}

LanguageId LanguageFromSystemName(std::string_view name)
{
    return LanguageFromName(name).value_or(LanguageId::Unknown);
}

} // namespace kwo
