// Facts about the phone the app asks for: the Android API level, the system
// language and the memory size. On the desktop they come from settings,
// with defaults read from the machine (locale environment, /proc/meminfo).
// The settings are the current app's (AppContext): each app is a phone.
#pragma once

#include <optional>
#include <string>

namespace kwo::platform {

class DeviceInfo {
public:
    // The API level ("SDK_INT"); 33 unless set. Throws std::runtime_error
    // when made unreadable with SetApiLevel(std::nullopt), which is how the
    // phone's failure to report it is simulated.
    static int ApiLevel();
    static void SetApiLevel(std::optional<int> level);

    // The two-letter ISO 639-1 code of the system language, lower case
    // ("de"); "en" when the environment names none. Taken from LC_ALL, then
    // LC_MESSAGES, then LANG, unless set.
    static std::string SystemLanguage();
    // The language's English name as the phone reports it ("German",
    // "English", ...); "Unknown" for codes without one.
    static std::string SystemLanguageName();
    static void SetSystemLanguage(std::optional<std::string> isoCode);
    // The language code of a locale text such as "de_AT.UTF-8" or "pt-BR";
    // empty for "C", "POSIX" or text that is not a locale.
    static std::string LanguageFromLocale(std::string_view locale);

    // Memory in MB; read from /proc/meminfo unless set, 4096 when unreadable.
    static int SystemMemoryMb();
    static void SetSystemMemoryMb(std::optional<int> mb);
    // MemTotal of a /proc/meminfo text in MB, or none.
    static std::optional<int> ParseMemInfo(std::string_view text);

    // Back to the machine's values.
    static void Reset();
};

} // namespace kwo::platform
