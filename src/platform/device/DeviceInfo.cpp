/*
 * Answers what phone the current app runs on, using settings kept per app and falling back to the
 * machine where a setting is empty. Getters look first in the State of the current AppContext, and
 * the language and memory getters then read the environment or /proc/meminfo. What they read is
 * not stored, so a later call reads it again. The two parsers depend on their text alone; their
 * callers supply the defaults when a parser yields nothing.
 */
#include "platform/device/DeviceInfo.h"

#include "platform/base/AppContext.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kwo::platform {

namespace {
// An empty language or memoryMb means "read the machine", but an empty apiLevel means
// "unreadable", so that one starts with a value.
struct State {
    std::optional<int> apiLevel = 33;
    std::optional<std::string> language;
    std::optional<int> memoryMb;
};
State& S()
{
    return AppContext::Current().Get<State>();
}

// A variable set to empty text counts as unset, so LC_ALL="" still lets LC_MESSAGES or LANG
// decide.
const char* Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
} // namespace

int DeviceInfo::ApiLevel()
{
    if (!S().apiLevel)
        throw std::runtime_error("The API level (SDK_INT) could not be read.");
    return *S().apiLevel;
}

void DeviceInfo::SetApiLevel(std::optional<int> level)
{
    S().apiLevel = level;
}

// Collects letters up to the first separator, then checks the length: "C.UTF-8" stops at the dot
// with one letter and gives empty text, while "pt-BR" gives "pt".
std::string DeviceInfo::LanguageFromLocale(std::string_view locale)
{
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        // The cast matters: passing a negative char to isalpha or tolower is undefined.
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return {};
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() < 2 || code.size() > 3)
        return {};
    return code;
}

std::string DeviceInfo::SystemLanguage()
{
    if (S().language)
        return *S().language;
    // The first variable that is set decides, as in setlocale(); a "C" or
    // "POSIX" there means no language, not "look further".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = Env(var)) {
            std::string code = LanguageFromLocale(v);
            return code.empty() ? "en" : code;
        }
    return "en";
}

std::string DeviceInfo::SystemLanguageName()
{
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"af", "Afrikaans"},
        {"ar", "Arabic"},
        {"eu", "Basque"},
        {"be", "Belarusian"},
        {"bg", "Bulgarian"},
        {"ca", "Catalan"},
        {"zh", "Chinese"},
        {"cs", "Czech"},
        {"da", "Danish"},
        {"nl", "Dutch"},
        {"en", "English"},
        {"et", "Estonian"},
        {"fo", "Faroese"},
        {"fi", "Finnish"},
        {"fr", "French"},
        {"de", "German"},
        {"el", "Greek"},
        {"he", "Hebrew"},
        {"hu", "Hungarian"},
        {"is", "Icelandic"},
        {"id", "Indonesian"},
        {"it", "Italian"},
        {"ja", "Japanese"},
        {"ko", "Korean"},
        {"lv", "Latvian"},
        {"lt", "Lithuanian"},
        {"nb", "Norwegian"},
        {"no", "Norwegian"},
        {"pl", "Polish"},
        {"pt", "Portuguese"},
        {"ro", "Romanian"},
        {"ru", "Russian"},
        {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"},
        {"sk", "Slovak"},
        {"sl", "Slovenian"},
        {"es", "Spanish"},
        {"sv", "Swedish"},
        {"th", "Thai"},
        {"tr", "Turkish"},
        {"uk", "Ukrainian"},
        {"vi", "Vietnamese"},
    };
    const std::string code = SystemLanguage();
    // The match is exact and case-sensitive, and a code given to SetSystemLanguage arrives here
    // unchanged.
    for (const auto& [iso, name] : kNames)
        if (iso == code)
            return std::string(name);
    return "Unknown";
}

void DeviceInfo::SetSystemLanguage(std::optional<std::string> isoCode)
{
    S().language = std::move(isoCode);
}

std::optional<int> DeviceInfo::ParseMemInfo(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0)
            continue;
        // Skips the nine characters of "MemTotal:". For "MemTotal: 8000000 kB" the rest parses as
        // 8000000 and "kB", and 8000000 / 1024 gives 7812.
        std::istringstream fields(line.substr(9));
        long long kb = -1;
        std::string unit;
        if (!(fields >> kb) || kb < 0)
            return std::nullopt;
        // A missing unit is taken as kB; a different one rejects the text.
        fields >> unit;
        if (!unit.empty() && unit != "kB")
            return std::nullopt;
        const long long mb = kb / 1024;
        // Clamped before narrowing, so a huge total cannot overflow the int.
        return mb > 0x7fffffff ? 0x7fffffff : static_cast<int>(mb);
    }
    return std::nullopt;
}

int DeviceInfo::SystemMemoryMb()
{
    if (S().memoryMb)
        return *S().memoryMb;
    std::ifstream f("/proc/meminfo");
    std::stringstream text;
    text << f.rdbuf();
    // An unopened file leaves the text empty, which parses to none and so ends in the default too.
    return ParseMemInfo(text.str()).value_or(4096);
}

void DeviceInfo::SetSystemMemoryMb(std::optional<int> mb)
{
    S().memoryMb = mb;
}

void DeviceInfo::Reset()
{
    S() = State{};
}

} // namespace kwo::platform
