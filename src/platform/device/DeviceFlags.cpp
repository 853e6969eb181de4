/*
 * Walks the arguments once from left to right, applies each known flag at once to the device state
 * and collects the others in their order. The collected rest replaces args only when the whole
 * walk succeeds, so after an error args still holds everything, including flags already applied.
 * ResetAll puts back the state these flags change.
 */
#include "platform/device/DeviceFlags.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/OS.h"
#include "platform/device/Permissions.h"
#include "platform/device/Screen.h"

#include <charconv>

namespace kwo::platform {

namespace {
// The whole text must be the number and lie within lo to hi, both included: "12x", "+5", " 5" and
// an empty text fail, as does a value too large for int.
std::optional<int> ParseInt(const std::string& s, int lo, int hi)
{
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}
} // namespace

std::optional<std::string> DeviceFlags::Apply(std::vector<std::string>& args)
{
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue
            = a == "--deny-permission" || a == "--api-level" || a == "--language" || a == "--memory-mb";
        // Checked before any branch runs, so the ++i below stays in range. The next argument is
        // taken as the value even if it looks like a flag.
        if (takesValue && i + 1 >= args.size())
            return a + " needs a value";
        if (a == "--deny-permission") {
            Permissions::Deny(args[++i]);
        } else if (a == "--api-level") {
            const auto v = ParseInt(args[++i], 1, 1000);
            if (!v)
                return "--api-level needs a number from 1 to 1000";
            DeviceInfo::SetApiLevel(*v);
        } else if (a == "--memory-mb") {
            const auto v = ParseInt(args[++i], 1, 1 << 30);
            if (!v)
                return "--memory-mb needs a positive number";
            DeviceInfo::SetSystemMemoryMb(*v);
        } else if (a == "--language") {
            const std::string code = DeviceInfo::LanguageFromLocale(args[++i]);
            if (code.empty())
                return "--language needs a language code such as de";
            DeviceInfo::SetSystemLanguage(code);
        } else if (a == "--landscape") {
            // Swapping only in portrait leaves a screen that is already landscape as it is.
            if (Screen::IsPortrait())
                Screen::SetResolution(Screen::Height(), Screen::Width());
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return std::nullopt;
}

void DeviceFlags::ResetAll()
{
    Permissions::Reset();
    DeviceInfo::Reset();
    Screen::Reset();
    OS::Reset();
}

} // namespace kwo::platform
