// The device languages, as the phone reports them. Language tables name
// their columns by these member names (compared without regard to case),
// and sound sets are registered per language.
#pragma once

#include "util/EnumNames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace kwo {

enum class LanguageId : int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Hindi = 42,
    Unknown = 43,
};

template <> struct EnumNames<LanguageId> {
    static constexpr std::array<std::pair<LanguageId, std::string_view>, 44> kNames{{
        {LanguageId::Afrikaans, "Afrikaans"},
        {LanguageId::Arabic, "Arabic"},
        {LanguageId::Basque, "Basque"},
        {LanguageId::Belarusian, "Belarusian"},
        {LanguageId::Bulgarian, "Bulgarian"},
        {LanguageId::Catalan, "Catalan"},
        {LanguageId::Chinese, "Chinese"},
        {LanguageId::Czech, "Czech"},
        {LanguageId::Danish, "Danish"},
        {LanguageId::Dutch, "Dutch"},
        {LanguageId::English, "English"},
        {LanguageId::Estonian, "Estonian"},
        {LanguageId::Faroese, "Faroese"},
        {LanguageId::Finnish, "Finnish"},
        {LanguageId::French, "French"},
        {LanguageId::German, "German"},
        {LanguageId::Greek, "Greek"},
        {LanguageId::Hebrew, "Hebrew"},
        {LanguageId::Hungarian, "Hungarian"},
        {LanguageId::Icelandic, "Icelandic"},
        {LanguageId::Indonesian, "Indonesian"},
        {LanguageId::Italian, "Italian"},
        {LanguageId::Japanese, "Japanese"},
        {LanguageId::Korean, "Korean"},
        {LanguageId::Latvian, "Latvian"},
        {LanguageId::Lithuanian, "Lithuanian"},
        {LanguageId::Norwegian, "Norwegian"},
        {LanguageId::Polish, "Polish"},
        {LanguageId::Portuguese, "Portuguese"},
        {LanguageId::Romanian, "Romanian"},
        {LanguageId::Russian, "Russian"},
        {LanguageId::SerboCroatian, "SerboCroatian"},
        {LanguageId::Slovak, "Slovak"},
        {LanguageId::Slovenian, "Slovenian"},
        {LanguageId::Spanish, "Spanish"},
        {LanguageId::Swedish, "Swedish"},
        {LanguageId::Thai, "Thai"},
        {LanguageId::Turkish, "Turkish"},
        {LanguageId::Ukrainian, "Ukrainian"},
        {LanguageId::Vietnamese, "Vietnamese"},
        {LanguageId::ChineseSimplified, "ChineseSimplified"},
        {LanguageId::ChineseTraditional, "ChineseTraditional"},
        {LanguageId::Hindi, "Hindi"},
        {LanguageId::Unknown, "Unknown"},
    }};
};

// Whether a and b are equal without regard to ASCII case (the way language
// tables spell their header words).
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// The member whose name equals text without regard to ASCII case.
std::optional<LanguageId> LanguageFromName(std::string_view text);
// The language of an English language name as the phone reports it
// ("German"); Unknown for a name that is none.
LanguageId LanguageFromSystemName(std::string_view name);

} // namespace kwo
